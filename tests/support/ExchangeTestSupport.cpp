#include "ExchangeTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <vector>

TTestServer::~TTestServer() {
  Server.stop();
  if (Thread.joinable()) Thread.join();
}

void TTestServer::Start() {
  Server.set_tcp_nodelay(true);
  Port = Server.bind_to_any_port("127.0.0.1");
  if (Port <= 0) throw std::runtime_error("cannot bind a loopback port");
  Thread = std::thread([this] { Server.listen_after_bind(); });
  // stop() only works on a running server, so wait until it runs.
  while (!Server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

namespace {
int BoundLoopbackSocket(int* port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("cannot bind a loopback socket");
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  *port = ntohs(address.sin_port);
  return fd;
}

bool Readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0;
}
}  // namespace

TRawServer::TRawServer(TMode mode) : Mode(mode) {
  Listener = BoundLoopbackSocket(&Port);
  listen(Listener, 8);
  Thread = std::thread([this] { Run(); });
}

TRawServer::~TRawServer() {
  Stopping = true;
  Thread.join();
  close(Listener);
}

void TRawServer::Run() {
  std::vector<int> held;
  while (!Stopping) {
    if (!Readable(Listener, 20)) continue;
    const int client = accept(Listener, nullptr, nullptr);
    if (client < 0) continue;
    // Read the request head (enough for a GET).
    char buffer[4096];
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos && Readable(client, 1000)) {
      const ssize_t got = recv(client, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      head.append(buffer, static_cast<size_t>(got));
    }
    if (Mode == TMode::Silent) {
      held.push_back(client);
      continue;
    }
    const std::string partial = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 400\r\n\r\n<root>OK";
    send(client, partial.data(), partial.size(), MSG_NOSIGNAL);
    close(client);
  }
  for (int fd : held) close(fd);
}

TConnectProxy::TConnectProxy() {
  Listener = BoundLoopbackSocket(&Port);
  listen(Listener, 8);
  Thread = std::thread([this] { Run(); });
}

TConnectProxy::~TConnectProxy() {
  Stopping = true;
  Thread.join();
  for (std::thread& client : Clients) client.join();
  close(Listener);
}

std::vector<std::string> TConnectProxy::Requests() const {
  std::lock_guard lock(Mutex);
  return Seen;
}

void TConnectProxy::Run() {
  while (!Stopping) {
    if (!Readable(Listener, 20)) continue;
    const int client = accept(Listener, nullptr, nullptr);
    if (client >= 0) Clients.emplace_back([this, client] { Serve(client); });
  }
}

namespace {
// Copies what one side has to the other; false once either side is done.
bool Pass(int from, int to) {
  char buffer[16384];
  const ssize_t got = recv(from, buffer, sizeof buffer, 0);
  return got > 0 && send(to, buffer, static_cast<size_t>(got), MSG_NOSIGNAL) == got;
}

int ConnectLoopback(const std::string& hostPort) {
  const size_t colon = hostPort.rfind(':');
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(std::stoi(hostPort.substr(colon + 1))));
  if (inet_pton(AF_INET, hostPort.substr(0, colon).c_str(), &address.sin_addr) != 1) return -1;
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  close(fd);
  return -1;
}
}  // namespace

void TConnectProxy::Serve(int client) {
  std::string head;
  char byte = 0;
  // Byte by byte, so nothing after the head is taken from the tunnel.
  while (head.find("\r\n\r\n") == std::string::npos && Readable(client, 2000) && recv(client, &byte, 1, 0) == 1)
    head += byte;
  const std::string line = head.substr(0, head.find("\r\n"));
  const bool tunnel = line.rfind("CONNECT ", 0) == 0;
  const std::string target = tunnel ? line.substr(8, line.find(' ', 8) - 8) : line;
  {
    std::lock_guard lock(Mutex);
    Seen.push_back(target);
  }
  const int server = tunnel ? ConnectLoopback(target) : -1;
  const std::string answer = server >= 0 ? "HTTP/1.1 200 Connection established\r\n\r\n"
                                         : "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n";
  send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
  while (server >= 0 && !Stopping) {
    pollfd both[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (poll(both, 2, 20) <= 0) continue;
    if ((both[0].revents && !Pass(client, server)) || (both[1].revents && !Pass(server, client))) break;
  }
  if (server >= 0) close(server);
  close(client);
}

int RefusedPort() {
  int port = 0;
  close(BoundLoopbackSocket(&port));  // bound, never listened, closed: nobody answers there
  return port;
}
