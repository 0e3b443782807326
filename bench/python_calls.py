#!/usr/bin/env python3
"""Times, from Python, the proxies' integer getter, string getter and get_keys() on 10^4
mappings beside a plain pybind11 binding of the same native calls (the peer), and prints
each pair with the proxy's time as a ratio of the peer's.

    PYTHONPATH=build/release/python/package python3 bench/python_calls.py [--rounds N]

The proxy and the peer run in interleaved rounds (proxy, peer, proxy, ...), so that other
work on the machine weighs on both alike; each figure is the median over the rounds, and the
ratio the median of the rounds' ratios. get_keys() counts the whole life of the keys it
makes: the proxies' are dropped and finalised (the finaliser's work and the hospice's, waited
for), the peer's destroyed as they are dropped. Targets: the getters within 1.10 times the
peer's time, get_keys() within 1.15 times per element.
"""

from __future__ import annotations

import argparse
import statistics
import time
from collections.abc import Callable

import _interfaceapi_peer as peer
import interfaceapi
from interfaceapi import _native

MAPPINGS = 10_000


def per_call(statement: Callable[[], object], number: int) -> float:
    start = time.perf_counter()
    for _ in range(number):
        statement()
    return (time.perf_counter() - start) / number


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=15)
    args = parser.parse_args()

    weight_proxy = interfaceapi.ExportLineweightKeyProxy(25)
    weight_peer = peer.LineweightKey(25)
    font_proxy = interfaceapi.ExportFontKeyProxy("Arial Narrow")
    font_peer = peer.FontKey("Arial Narrow")
    table_proxy = interfaceapi.ExportFontTableProxy()
    table_peer = peer.FontTable()
    for i in range(MAPPINGS):
        name = f"Font {i:05}"
        table_proxy[interfaceapi.ExportFontKeyProxy(name)] = interfaceapi.ExportFontInfoProxy(name)
        table_peer.add(peer.FontKey(name), peer.FontInfo(name))

    def proxy_keys() -> None:
        table_proxy.get_keys()
        _native._settle()  # the dropped keys finalised and their natives destroyed

    pairs = [
        ("integer getter", 1.10, 1,
         lambda: weight_proxy.original_lineweight, lambda: weight_peer.original_lineweight,
         100_000),
        ("string getter", 1.10, 1,
         lambda: font_proxy.original_font_name, lambda: font_peer.original_font_name, 100_000),
        (f"get_keys() of {MAPPINGS} (per element)", 1.15, MAPPINGS,
         proxy_keys, table_peer.get_keys, 10),
    ]  # fmt: skip
    print(f"{'call':<36} {'proxy':>10} {'peer':>10} {'ratio':>7} {'target':>7}")
    for name, target, elements, proxy_call, peer_call, number in pairs:
        proxy_times, peer_times, ratios = [], [], []
        for _ in range(args.rounds):
            proxy_time = per_call(proxy_call, number) / elements
            peer_time = per_call(peer_call, number) / elements
            proxy_times.append(proxy_time)
            peer_times.append(peer_time)
            ratios.append(proxy_time / peer_time)
        ratio = statistics.median(ratios)
        print(
            f"{name:<36} {statistics.median(proxy_times) * 1e9:>8.1f}ns"
            f" {statistics.median(peer_times) * 1e9:>8.1f}ns"
            f" {ratio:>7.2f} {'<= ' + str(target):>7}{'' if ratio <= target else '  (over)'}"
        )
        interfaceapi.collect()


if __name__ == "__main__":
    main()
