# The web server of the script HTTP object's test: answers on a loopback port the system picks
# (printed first) the given number of requests, closing each connection after its answer.
# Every answer names the request it saw, so the test reads the request back from the body.
import http.server
import socket
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, body, chunked):
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        if chunked:
            self.send_header("Transfer-Encoding", "chunked")
        self.send_header("Connection", "close")
        self.end_headers()
        if chunked:
            # Chunks cut mid-line, each sent apart.
            for piece in (body[:3], body[3:11], body[11:]):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.flush()
                time.sleep(0.1)
            self.wfile.write(b"0\r\n\r\n")
        else:
            self.wfile.write(body)
        self.close_connection = True

    def seen(self):
        return "path %s\nhost %s\n" % (self.path, self.headers.get("Host"))

    def do_GET(self):
        if self.path.startswith("/chunked"):
            self.answer((self.seen() + "chunked body\nlast").encode(), True)
        else:
            self.answer((self.seen() + "plain body\nno line end").encode(), False)

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length")))
        # The request ends in two more line ends after the body; read them so the close is clean.
        self.request.settimeout(5)
        try:
            after = self.rfile.read(4)
        except socket.timeout:
            after = b""
        self.answer(("%stype %s\nposted %s\nafter %r\n" % (self.seen(), self.headers.get("Content-Type"),
                                                           body.decode(), after)).encode(), False)


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.timeout = 30
for _ in range(int(sys.argv[1])):
    server.handle_request()
