#!/usr/bin/env python3
"""A master server stand-in for the server query tests.

Binds 127.0.0.1 on a port the system picks and writes it to the port file. It leaves the first
server list request unanswered, answers the next with one list packet naming the game server
on 127.0.0.1:SERVER_PORT (and claiming to be packet 1 of --packets), never answers requests for
single packets, and just before that answer sends a forged list packet naming
127.0.0.1:1 with the same key and a forged game type list from another socket (a
stranger's), which the client must ignore, and its own game type list. Every request is logged as its hex bytes.

    fakeMasterServer.py --port-file FILE --server-port N --log FILE [--lifetime SECONDS] [--packets N]
"""
import argparse
import os
import socket
import struct
import time


def cstr(text):
    return bytes([len(text)]) + text.encode()


def game_types_packet(game_types, mission_types):
    body = struct.pack("<BBI", 4, 0, 0) + bytes([len(game_types)])
    for text in game_types:
        body += cstr(text)
    body += bytes([len(mission_types)])
    for text in mission_types:
        body += cstr(text)
    return body


def list_packet(flags, key, ports, count):
    body = struct.pack("<BBIBBH", 8, flags, key, 0, count, len(ports))
    for port in ports:
        body += bytes([127, 0, 0, 1]) + struct.pack("<H", port)
    return body


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--server-port", type=int, required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--lifetime", type=float, default=30)
    parser.add_argument("--packets", type=int, default=1)
    args = parser.parse_args()

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    stranger = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    stranger.bind(("127.0.0.2", 0))
    with open(args.port_file + ".tmp", "w") as f:
        f.write("%d\n" % sock.getsockname()[1])
    os.rename(args.port_file + ".tmp", args.port_file)

    log = open(args.log, "w", buffering=1)
    requests = 0
    sock.settimeout(0.2)
    end = time.monotonic() + args.lifetime
    while time.monotonic() < end:
        try:
            data, address = sock.recvfrom(2048)
        except socket.timeout:
            continue
        log.write("request %s\n" % data.hex())
        if len(data) < 7 or data[0] != 6 or data[6] != 0xFF:
            continue
        requests += 1
        if requests == 1:
            continue
        flags, key = struct.unpack("<BI", data[1:6])
        stranger.sendto(game_types_packet(["Evil"], []), address)
        stranger.sendto(list_packet(flags, key, [1], 1), address)
        sock.sendto(game_types_packet(["CTF", "DM"], ["Arena"]), address)
        time.sleep(0.05)
        sock.sendto(list_packet(flags, key, [args.server_port], args.packets), address)


if __name__ == "__main__":
    main()
