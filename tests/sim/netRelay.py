#!/usr/bin/env python3
"""A UDP relay between game clients and one game server, for the two-program network tests.

Clients send to the relay's port; each client gets its own upstream socket, so the server sees
one source port per client and answers go back to the client they belong to. On the way the
relay can lose, delay (with jitter) and duplicate connection packets, all drawn from one seeded
generator, and inject hostile packets in a client's name. Every datagram is logged with its
decoded header.

Connection packets start with a 1 bit, then (least significant bit first): connect sequence
bit (1), send sequence (9), last received sequence (9), packet type (2: data, ping, ack), ack
byte count (3) and that many bytes of ack mask. Connectionless packets start with a type byte.

    netRelay.py --server 127.0.0.1:PORT --port-file relay.port --log relay.log
                [--seed N] [--loss P] [--delay MS] [--jitter MS] [--duplicate P]
                [--inject KIND@COUNT[/CLIENT][:s2c] ...] [--lifetime SECONDS]
                [--max-loss-run N]

With --max-loss-run, at most N connection packets in a row are lost in one direction of one
client: the next one gets through whatever the draw said (a burst bound, as a network whose
outages last at most N packets).

KIND is "truncated" (a copy of the client's last data packet cut inside its body),
"bitflip" (a copy with bits of its body flipped), "outofrange" (the next data header followed
by bits of all ones) or "header" (a packet claiming a sequence far ahead). It is sent after
the COUNTth data packet from client number CLIENT (0 = the first client seen) to the server,
or with ":s2c" after the COUNTth data packet from the server to that client, in the server's
name.
"""
import argparse
import heapq
import random
import select
import socket
import sys
import time

HANDSHAKE_NAMES = {
    26: "ConnectChallengeRequest",
    30: "ConnectChallengeResponse",
    32: "ConnectRequest",
    34: "ConnectReject",
    36: "ConnectAccept",
    38: "Disconnect",
}
PACKET_TYPE_NAMES = ["DataPacket", "PingPacket", "AckPacket", "InvalidPacket"]
HEADER_BITS = 25


class BitReader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def read(self, count):
        value = 0
        for i in range(count):
            byte = self.pos >> 3
            if byte >= len(self.data):
                raise EOFError
            value |= ((self.data[byte] >> (self.pos & 7)) & 1) << i
            self.pos += 1
        return value


class BitWriter:
    def __init__(self):
        self.bits = []

    def write(self, value, count):
        for i in range(count):
            self.bits.append((value >> i) & 1)

    def bytes(self):
        out = bytearray((len(self.bits) + 7) // 8)
        for i, bit in enumerate(self.bits):
            out[i >> 3] |= bit << (i & 7)
        return bytes(out)


def decode_header(data):
    """The connection packet header as a dict, or None when the datagram is too short."""
    reader = BitReader(data)
    try:
        header = {
            "mark": reader.read(1),
            "connect": reader.read(1),
            "seq": reader.read(9),
            "ack": reader.read(9),
            "type": reader.read(2),
            "ackBytes": reader.read(3),
        }
        header["mask"] = reader.read(8 * header["ackBytes"]) if header["ackBytes"] <= 4 else None
    except EOFError:
        return None
    header["bodyBit"] = reader.pos
    return header


def describe(data):
    if not data:
        return "empty"
    if data[0] & 1:
        h = decode_header(data)
        if h is None:
            return "conn cut-header"
        mask = "-" if h["mask"] is None else "%08x" % h["mask"]
        return "conn c=%d seq=%d ack=%d %s ackBytes=%d mask=%s" % (
            h["connect"], h["seq"], h["ack"], PACKET_TYPE_NAMES[h["type"]], h["ackBytes"], mask)
    return "%s(%d)" % (HANDSHAKE_NAMES.get(data[0], "info" if data[0] <= 22 else "unknown"), data[0])


def write_header(connect, seq, ack, packet_type):
    writer = BitWriter()
    writer.write(1, 1)
    writer.write(connect, 1)
    writer.write(seq & 511, 9)
    writer.write(ack & 511, 9)
    writer.write(packet_type, 2)
    writer.write(0, 3)
    return writer


def hostile_packet(kind, last_data, rng):
    """A packet of that kind in the name of a client whose last data packet was last_data."""
    h = decode_header(last_data)
    if kind == "truncated":
        body_bytes = (h["bodyBit"] + 7) // 8
        return last_data[:max(body_bytes + 1, len(last_data) // 2)]
    if kind == "bitflip":
        out = bytearray(last_data)
        for _ in range(max(1, len(out))):
            bit = rng.randrange(h["bodyBit"], len(out) * 8)
            out[bit >> 3] ^= 1 << (bit & 7)
        return bytes(out)
    if kind == "outofrange":
        writer = write_header(h["connect"], h["seq"] + 1, h["ack"], 0)
        # Rate blocks off, then every later flag and field at its largest.
        writer.write(0, 2)
        for _ in range(48):
            writer.write(0xFF, 8)
        return writer.bytes()
    if kind == "header":
        return write_header(h["connect"], h["seq"] + 200, h["ack"], 0).bytes() + b"\x00" * 4
    raise ValueError(kind)


class Client:
    def __init__(self, index, address):
        self.index = index
        self.address = address
        self.upstream = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.upstream.bind(("127.0.0.1", 0))
        # Per direction ("c2s", "s2c"): data packets seen and the last one.
        self.data_packets = {"c2s": 0, "s2c": 0}
        self.last_data = {"c2s": None, "s2c": None}
        # Per direction: connection packets lost in a row just now.
        self.loss_run = {"c2s": 0, "s2c": 0}


class Relay:
    def __init__(self, args):
        self.args = args
        self.rng = random.Random(args.seed)
        host, port = args.server.rsplit(":", 1)
        self.server = (host, int(port))
        self.listen = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.listen.bind(("127.0.0.1", 0))
        self.clients = {}
        self.by_upstream = {}
        self.queue = []  # (due time, order, socket, address, bytes)
        self.order = 0
        self.start = time.monotonic()
        self.log = open(args.log, "w", buffering=1) if args.log else sys.stdout
        self.injections = []
        for spec in args.inject:
            spec, _, direction = spec.partition(":")
            kind, rest = spec.split("@")
            count, _, client = rest.partition("/")
            self.injections.append({"kind": kind, "count": int(count), "client": int(client or 0),
                                    "direction": direction or "c2s", "done": False})

    def note(self, direction, client, data, action):
        self.log.write("%9.3f %s client=%d size=%d %s %s\n" % (
            time.monotonic() - self.start, direction, client.index, len(data), describe(data), action))

    def schedule(self, sock, address, data, delay_ms):
        heapq.heappush(self.queue, (time.monotonic() + delay_ms / 1000.0, self.order, sock, address, data))
        self.order += 1

    def forward(self, direction, client, sock, address, data):
        """Loss, duplication and delay apply to connection packets; handshakes pass as they are."""
        if data and data[0] & 1:
            lose = self.rng.random() < self.args.loss
            if lose and self.args.max_loss_run is not None and client.loss_run[direction] >= self.args.max_loss_run:
                lose = False
            if lose:
                client.loss_run[direction] += 1
                self.note(direction, client, data, "lost")
                return
            client.loss_run[direction] = 0
            copies = 2 if self.rng.random() < self.args.duplicate else 1
        else:
            copies = 1
        for copy in range(copies):
            delay = self.args.delay + (self.rng.uniform(-self.args.jitter, self.args.jitter) if self.args.jitter else 0)
            self.schedule(sock, address, data, max(0.0, delay))
            self.note(direction, client, data, "dup" if copy else "sent")

    def client_for(self, address):
        client = self.clients.get(address)
        if client is None:
            client = Client(len(self.clients), address)
            self.clients[address] = client
            self.by_upstream[client.upstream] = client
        return client

    def relay(self, direction, client, data):
        """Forwards one datagram, then sends any injection it made due."""
        if direction == "c2s":
            sock, address = client.upstream, self.server
        else:
            sock, address = self.listen, client.address
        if data and data[0] & 1:
            h = decode_header(data)
            if h is not None and h["type"] == 0:
                client.data_packets[direction] += 1
                client.last_data[direction] = data
        self.forward(direction, client, sock, address, data)
        for injection in self.injections:
            if (not injection["done"] and injection["direction"] == direction and injection["client"] == client.index
                    and client.last_data[direction] is not None
                    and client.data_packets[direction] >= injection["count"]):
                injection["done"] = True
                hostile = hostile_packet(injection["kind"], client.last_data[direction], self.rng)
                self.schedule(sock, address, hostile, self.args.delay)
                self.note(direction, client, hostile, "injected-" + injection["kind"])

    def run(self):
        if self.args.port_file:
            with open(self.args.port_file + ".tmp", "w") as f:
                f.write("%d\n" % self.listen.getsockname()[1])
            import os
            os.replace(self.args.port_file + ".tmp", self.args.port_file)
        end = self.start + self.args.lifetime
        while time.monotonic() < end:
            timeout = 0.05
            if self.queue:
                timeout = max(0.0, min(timeout, self.queue[0][0] - time.monotonic()))
            sockets = [self.listen] + list(self.by_upstream)
            readable, _, _ = select.select(sockets, [], [], timeout)
            for sock in readable:
                data, address = sock.recvfrom(2048)
                if sock is self.listen:
                    self.relay("c2s", self.client_for(address), data)
                else:
                    self.relay("s2c", self.by_upstream[sock], data)
            now = time.monotonic()
            while self.queue and self.queue[0][0] <= now:
                _, _, sock, address, data = heapq.heappop(self.queue)
                sock.sendto(data, address)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--server", required=True)
    parser.add_argument("--port-file")
    parser.add_argument("--log")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--loss", type=float, default=0.0)
    parser.add_argument("--delay", type=float, default=0.0)
    parser.add_argument("--jitter", type=float, default=0.0)
    parser.add_argument("--duplicate", type=float, default=0.0)
    parser.add_argument("--inject", action="append", default=[])
    parser.add_argument("--lifetime", type=float, default=60.0)
    parser.add_argument("--max-loss-run", type=int, default=None)
    Relay(parser.parse_args()).run()


if __name__ == "__main__":
    main()
