#!/usr/bin/env python3
"""Times, from Python, the proxies' integer getter, string getter and get_keys() on 10^4
mappings beside a plain pybind11 binding of the same native calls (the peer), and prints
each pair with the proxy's time as a ratio of the peer's.

    PYTHONPATH=build/release/python/package python3 bench/python_calls.py [--repeat N]

Each figure is the best of N runs of a timed loop (timeit), so that other work on the
machine inflates it as little as possible. Targets: the getters within 1.15 times the
peer's time, get_keys() within 1.3 times per element.
"""

from __future__ import annotations

import argparse
import timeit

import _interfaceapi_peer as peer
import interfaceapi

MAPPINGS = 10_000


def best(statement: object, number: int, repeat: int) -> float:
    """Seconds per call of the fastest run."""
    return min(timeit.repeat(statement, number=number, repeat=repeat)) / number  # type: ignore[arg-type]


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=7)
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

    pairs = [
        ("integer getter", 1.15, 1,
         lambda: weight_proxy.original_lineweight, lambda: weight_peer.original_lineweight,
         200_000),
        ("string getter", 1.15, 1,
         lambda: font_proxy.original_font_name, lambda: font_peer.original_font_name, 200_000),
        (f"get_keys() of {MAPPINGS} (per element)", 1.3, MAPPINGS,
         table_proxy.get_keys, table_peer.get_keys, 20),
    ]
    print(f"{'call':<36} {'proxy':>10} {'peer':>10} {'ratio':>7} {'target':>7}")
    for name, target, elements, proxy_call, peer_call, number in pairs:
        proxy_time = best(proxy_call, number, args.repeat) / elements
        peer_time = best(peer_call, number, args.repeat) / elements
        ratio = proxy_time / peer_time
        print(
            f"{name:<36} {proxy_time * 1e9:>8.1f}ns {peer_time * 1e9:>8.1f}ns"
            f" {ratio:>7.2f} {'<= ' + str(target):>7}{'' if ratio <= target else '  (over)'}"
        )
        interfaceapi.collect()


if __name__ == "__main__":
    main()
