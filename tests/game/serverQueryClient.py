#!/usr/bin/env python3
"""A UDP client of the server query, for the server query tests.

Sends each request of a fixed list to the game server on 127.0.0.1:PORT from one socket and
prints one line per request: its name and the hex bytes of the answer, or "none" when nothing
came within the wait. Then, after the server's per-address answer window has passed, sends a
flood of pings at once and prints "flood SENT ANSWERED".

Info packets: U8 type, U8 flags, U32 key (little-endian), then the body.

    serverQueryClient.py PORT [NAME:TYPE:FLAGS:KEY ...]

Requests given on the command line replace the fixed list, and no flood follows.
"""
import socket
import struct
import sys
import time

REQUESTS = [
    ("ping-plain", 14, 2, 0x00010002),
    ("ping-coded", 14, 0, 0x00010003),
    ("ping-offline", 14, 1, 0x00010004),
    ("info-plain", 18, 2, 0x00010005),
    ("info-offline", 18, 3, 0x00010006),
    ("master-info-from-a-stranger", 10, 0, 0x00010007),
    ("odd-type", 15, 0, 0x00010008),
]
FLOOD = 40


def header(packet_type, flags, key):
    return struct.pack("<BBI", packet_type, flags, key)


def main():
    port = int(sys.argv[1])
    requests = REQUESTS
    if len(sys.argv) > 2:
        requests = []
        for spec in sys.argv[2:]:
            name, packet_type, flags, key = spec.split(":")
            requests.append((name, int(packet_type), int(flags), int(key, 0)))
    server = ("127.0.0.1", port)
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    sock.settimeout(0.4)
    for name, packet_type, flags, key in requests:
        sock.sendto(header(packet_type, flags, key), server)
        try:
            data, _ = sock.recvfrom(2048)
            print(name, data.hex())
        except socket.timeout:
            print(name, "none")
    if requests is not REQUESTS:
        return
    time.sleep(1.2)
    for i in range(FLOOD):
        sock.sendto(header(14, 2, 0x00020000 + i), server)
    answered = 0
    end = time.monotonic() + 1.5
    while time.monotonic() < end:
        try:
            sock.recvfrom(2048)
            answered += 1
        except socket.timeout:
            pass
    print("flood", FLOOD, answered)
    sys.stdout.flush()


if __name__ == "__main__":
    main()
