"""Every public class, constructor, property, method and enumeration member carries its
reference text from the description, in Python's words."""

from __future__ import annotations

import re
from typing import Any

import pytest

import interfaceapi
from description import DESCRIPTION, python_class, snake
from proxygen.model import Visibility
from proxygen.python_module import doc, property_doc

CLASSES = [cls for _, cls in DESCRIPTION.all_classes()]


@pytest.mark.parametrize("cls", CLASSES, ids=lambda c: c.proxy)
def test_classes_and_members_carry_their_reference_text(cls: Any) -> None:
    py_class = python_class(cls.proxy)
    assert py_class.__doc__ == doc(cls.doc)
    for prop in cls.properties:
        assert getattr(py_class, snake(prop.name)).__doc__ == property_doc(prop)
    for method in cls.methods:
        if method.visibility is Visibility.PUBLIC:
            assert doc(method.doc) in getattr(py_class, snake(method.name)).__doc__
    constructors = py_class.__init__.__doc__
    for ctor in cls.constructors:
        assert doc(ctor.doc) in constructors


def test_texts_speak_python() -> None:
    """No C++ spelling leaks into a generated docstring: None, True and the package's
    exceptions; and every name the package exports has one."""
    assert [n for n in interfaceapi.__all__ if not getattr(interfaceapi, n).__doc__] == []
    names = [cls.proxy for cls in CLASSES] + [e.name for e in DESCRIPTION.enumerations]
    every = [python_class(name).__doc__ for name in names]
    for text in every:
        assert not re.search(r"\bnull\b|\btrue\b|ExceptionProxy|\{", text), text


def test_enumerations_list_their_members_with_their_texts() -> None:
    for e in DESCRIPTION.enumerations:
        text = python_class(e.name).__doc__
        assert text.startswith(doc(e.doc))
        for member in e.members:
            assert re.search(rf"\b{member.name}\b.*{re.escape(doc(member.doc))}", text), member
