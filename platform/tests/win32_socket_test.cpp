// The byte channel on a socket in the Win32 backend (overlapped ReadFile
// and WriteFile, as on a socket the door inherits), on a connection over
// 127.0.0.1: input as it comes and its end, waits that the wake and the
// deadline cut short, writes that never wait, a connection that is gone.
#include <gtest/gtest.h>
#include <winsock2.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/byte_channel.h"
#include "platform/sockets.h"
#include "platform/wake.h"
#include "platform/win32/win32.h"

namespace {

using platform::ByteChannel;

// Both ends of a connection on 127.0.0.1.
struct Connection {
  SOCKET door = INVALID_SOCKET, caller = INVALID_SOCKET;
  Connection() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    caller = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address);
    door = accept(listener, nullptr, nullptr);
    closesocket(listener);
  }
  ~Connection() {
    if (door != INVALID_SOCKET) closesocket(door);
    if (caller != INVALID_SOCKET) closesocket(caller);
  }
  platform::Handle handle() const { return static_cast<platform::Handle>(door); }
  std::string caller_reads(std::size_t bytes) {
    std::string got;
    while (got.size() < bytes) {
      char buf[65536];
      const int n = recv(caller, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }
};

TEST(Win32Socket, ASocketIsTakenAsOneAndAPipeOrNothingIsNot) {
  Connection c;
  ASSERT_NE(c.door, INVALID_SOCKET);
  EXPECT_TRUE(platform::is_stream_socket(c.handle()));
  HANDLE r = nullptr, w = nullptr;
  ASSERT_TRUE(CreatePipe(&r, &w, nullptr, 0));
  EXPECT_FALSE(platform::is_stream_socket(platform::win32::from_handle(r)));
  CloseHandle(r);
  CloseHandle(w);
  EXPECT_FALSE(platform::is_stream_socket(platform::no_handle));
}

TEST(Win32Socket, InputComesAsItIsSentAndItsEndIsSeen) {
  Connection c;
  ByteChannel line(c.handle(), c.handle(), true);
  platform::Wake wake;
  ASSERT_TRUE(wake.open(nullptr));
  // Nothing there: the deadline ends the wait.
  ByteChannel::Ready ready = line.wait(true, false, &wake, platform::after_ms(50));
  EXPECT_FALSE(ready.readable || ready.woken);
  bool ended = false;
  EXPECT_EQ(line.read_some(10, ended), "");
  EXPECT_FALSE(ended);

  ASSERT_EQ(send(c.caller, "hello", 5, 0), 5);
  ready = line.wait(true, false, &wake, platform::after_ms(5000));
  EXPECT_TRUE(ready.readable);
  std::string got = line.read_some(3, ended);
  while (got.size() < 5 && !ended)
    got += line.wait_input(&wake, platform::after_ms(5000), 10, ended);
  EXPECT_EQ(got, "hello");
  EXPECT_FALSE(ended);

  shutdown(c.caller, SD_SEND);
  EXPECT_EQ(line.wait_input(&wake, platform::after_ms(5000), 10, ended), "");
  EXPECT_TRUE(ended);
}

TEST(Win32Socket, TheWakeEndsAWaitForInput) {
  Connection c;
  ByteChannel line(c.handle(), c.handle(), true);
  platform::Wake wake;
  ASSERT_TRUE(wake.open(nullptr));
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    wake.signal();
  });
  const ByteChannel::Ready ready = line.wait(true, false, &wake, std::nullopt);
  waker.join();
  EXPECT_TRUE(ready.woken);
  EXPECT_FALSE(ready.readable);
}

TEST(Win32Socket, WritesNeverWaitForACallerWhoDoesNotReadAndAllArrive) {
  Connection c;
  ByteChannel line(c.handle(), c.handle(), true);
  const std::string chunk(16 * 1024, 'x');
  std::size_t taken = 0;
  bool refused = false, gone = false;
  // The caller reads nothing: the system holds some, then a write stays
  // under way and the channel takes no more, without waiting.
  for (int i = 0; i < 2000 && !refused; ++i) {
    const std::size_t n = line.write_now(chunk, gone);
    ASSERT_FALSE(gone);
    taken += n;
    refused = n == 0;
  }
  EXPECT_TRUE(refused) << taken;
  EXPECT_FALSE(line.writable());
  // Once the caller reads, all that was taken arrives and there is room.
  std::thread reader([&] { EXPECT_EQ(c.caller_reads(taken).size(), taken); });
  const ByteChannel::Ready ready = line.wait(false, true, nullptr, platform::after_ms(10000));
  reader.join();
  EXPECT_TRUE(ready.writable);
  EXPECT_TRUE(line.writable());
}

TEST(Win32Socket, AConnectionResetByTheCallerIsGone) {
  Connection c;
  ByteChannel line(c.handle(), c.handle(), true);
  linger abort_it{1, 0};
  setsockopt(c.caller, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&abort_it), sizeof abort_it);
  closesocket(c.caller);
  c.caller = INVALID_SOCKET;
  bool gone = false;
  int err = 0;
  for (int i = 0; i < 100 && !gone; ++i) {
    line.write_now("bytes", gone, &err);
    if (!gone) line.wait(false, true, nullptr, platform::after_ms(20));
  }
  EXPECT_TRUE(gone);
  EXPECT_NE(err, 0);
  bool ended = false;
  line.wait_input(nullptr, platform::after_ms(1000), 10, ended);
  EXPECT_TRUE(ended);
}

}  // namespace
