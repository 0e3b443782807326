"""Sphinx's settings for the Python API reference, built from the package's docstrings (which
the generator writes from the proxies' description) by the python_docs target."""

project = "interfaceapi"
copyright = "the InterfaceAPI authors; Apache License 2.0"
extensions = ["sphinx.ext.autodoc"]
autodoc_member_order = "bysource"
autodoc_default_options = {"members": True, "undoc-members": False, "show-inheritance": True}
# The signatures pybind11 writes first in each docstring are the members' signatures.
autodoc_docstring_signature = True
html_theme = "alabaster"
exclude_patterns: list[str] = []
