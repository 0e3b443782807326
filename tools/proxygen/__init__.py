"""Emitters of the proxy units: one module per kind of generated output."""
