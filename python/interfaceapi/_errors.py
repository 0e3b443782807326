"""The exceptions of the proxies, each under InterfaceAPIError and the built-in a Python caller
expects, carrying the identity of the function that raised it."""

from __future__ import annotations

from typing import NamedTuple


class FunctionId(NamedTuple):
    """The raising function: its qualified name, its source unit and the raising line."""

    function: str
    file: str
    line: int


class Diagnostic(NamedTuple):
    """What is wrong where in a mapping file: line and column count from 1 (the column in
    characters); both are 0 for a fault of the file as a whole."""

    file: str
    line: int
    column: int
    message: str

    def __str__(self) -> str:
        where = self.file if self.line == 0 else f"{self.file}:{self.line}:{self.column}"
        return f"{where}: {self.message}"


class InterfaceAPIError(Exception):
    """The root of every exception the proxies raise."""

    #: The C++ exception proxy this class stands for.
    proxy_class: str = ""

    def __init__(
        self,
        message: str,
        *,
        function_id: FunctionId | None = None,
        argument_name: str | None = None,
        parameter_text: str | None = None,
    ) -> None:
        super().__init__(message)
        self.message = message
        self.function_id = function_id
        self.argument_name = argument_name
        self.parameter_text = parameter_text

    def __str__(self) -> str:
        return self.message


class ArgumentNullError(InterfaceAPIError, TypeError):
    """None where the operation needs a value (or a disposed instance reached as null)."""

    proxy_class = "ArgumentNullExceptionProxy"


class InvalidObjectError(InterfaceAPIError, ReferenceError):
    """The proxy no longer holds its native object: disposed, or over one it does not own."""

    proxy_class = "InvalidObjectExceptionProxy"


class InternalError(InterfaceAPIError, RuntimeError):
    """A native failure the proxies did not expect (an exception of another kind)."""

    proxy_class = "InternalExceptionProxy"


class ApplicationError(InterfaceAPIError, RuntimeError):
    """A native application error, such as an iterator over a table changed under it."""

    proxy_class = "ApplicationExceptionProxy"


class MappingFileError(InterfaceAPIError, ValueError):
    """A mapping file that cannot be loaded: what is wrong, line by line."""

    def __init__(self, message: str, diagnostics: list[Diagnostic]) -> None:
        super().__init__(message)
        self.diagnostics = diagnostics


__all__ = [
    "ApplicationError",
    "ArgumentNullError",
    "FunctionId",
    "InterfaceAPIError",
    "InternalError",
    "InvalidObjectError",
    "MappingFileError",
]
