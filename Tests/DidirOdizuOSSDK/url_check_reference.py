"""Reads one URL per line and prints 1 where python3-rfc3986 accepts it as an HTTPS URL
(a valid URI with scheme https in any case, a non-empty host and no user information), else 0."""
import sys

import rfc3986
from rfc3986 import exceptions, validators


def accepts(text):
    if len(text.encode("utf-8")) > 2048:
        return False
    try:
        uri = rfc3986.uri_reference(text)
        validators.Validator().require_presence_of("scheme", "host").check_validity_of(
            "scheme", "userinfo", "host", "port", "path", "query", "fragment").validate(uri)
    except (exceptions.RFC3986Exception, ValueError):
        return False
    return uri.scheme.lower() == "https" and bool(uri.host) and uri.userinfo is None


for line in sys.stdin.read().split("\n"):
    if line:
        print("1" if accepts(line) else "0")
