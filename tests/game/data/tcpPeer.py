# The far end of the script TCP object's test: listens on a loopback port the system picks,
# prints that port, then serves one client. It answers the client's first line, sends lines cut
# across separate packets, a binary block of every byte value, and closes.
import socket
import time

server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.bind(("127.0.0.1", 0))
server.listen(1)
print(server.getsockname()[1], flush=True)
server.settimeout(30)
connection, _ = server.accept()
connection.settimeout(30)
connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

said = b""
while not said.endswith(b"\n"):
    part = connection.recv(100)
    if not part:
        break
    said += part


def piece(data):
    # A pause after each piece keeps it a packet of its own.
    connection.sendall(data)
    time.sleep(0.15)


piece(b"you said " + said.rstrip(b"\n") + b"\r\nline t")
piece(b"wo\r")
piece(b"\nline three\nBINARY\n")
piece(bytes((i * 7) % 256 for i in range(3000)))
connection.close()
server.close()
