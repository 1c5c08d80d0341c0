#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "win32/errors.h"
#include "win32/files.h"
#include "win32/root.h"
#include "win32/sync.h"

namespace {

// A device that answers I/O controls at once and leaves overlapped reads pending until the test
// feeds it data or cancels them.
class FakeDevice : public win32::DeviceFile {
 public:
  BOOL Read(LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped) override {
    if (!overlapped) {
      if (read) *read = 0;
      return TRUE;
    }
    std::lock_guard<std::mutex> g(lock_);
    pending_.push_back({static_cast<BYTE*>(buffer), size, overlapped});
    win32::BeginOverlapped(overlapped);
    return FALSE;
  }
  BOOL Write(LPCVOID, DWORD size, LPDWORD written, LPOVERLAPPED overlapped) override {
    if (written) *written = size;
    if (overlapped) win32::CompleteOverlapped(overlapped, ERROR_SUCCESS, size);
    return TRUE;
  }
  BOOL IoControl(DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize, LPDWORD returned,
                 LPOVERLAPPED) override {
    lastCode = code;
    if (outSize < inSize) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(out, in, inSize);
    if (returned) *returned = inSize;
    return TRUE;
  }
  BOOL Cancel() override {
    std::lock_guard<std::mutex> g(lock_);
    for (const Request& r : pending_) win32::CompleteOverlapped(r.overlapped, ERROR_OPERATION_ABORTED, 0);
    pending_.clear();
    return TRUE;
  }
  // Completes the oldest pending read with `data`, or with `error`.
  void Feed(const char* data, DWORD error = ERROR_SUCCESS) {
    std::lock_guard<std::mutex> g(lock_);
    Request r = pending_.front();
    pending_.pop_front();
    DWORD n = std::min<DWORD>(r.size, static_cast<DWORD>(std::strlen(data)));
    std::memcpy(r.buffer, data, n);
    win32::CompleteOverlapped(r.overlapped, error, error ? 0 : n);
  }
  DWORD lastCode = 0;

 private:
  struct Request {
    BYTE* buffer;
    DWORD size;
    LPOVERLAPPED overlapped;
  };
  std::mutex lock_;
  std::deque<Request> pending_;
};

class Devices : public ::testing::Test {
 protected:
  void SetUp() override {
    device = std::make_shared<FakeDevice>();
    opener = win32::RegisterDeviceOpener([this](const std::u16string& name, DWORD, DWORD) -> std::shared_ptr<win32::DeviceFile> {
      if (name == u"\\\\.\\Fake0") return device;
      if (name == u"\\\\.\\Busy0") SetLastError(ERROR_BUSY);
      return nullptr;
    });
  }
  void TearDown() override { win32::UnregisterDeviceOpener(opener); }
  HANDLE open(const char* name) {
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  }

  win32::ScopedSystemRoot root;
  std::shared_ptr<FakeDevice> device;
  int opener = 0;
};

TEST_F(Devices, OpenersClaimTheirNames) {
  HANDLE h = open("\\\\.\\Fake0");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(CloseHandle(h));
  struct Case {
    const char* name;
    DWORD error;
  };
  for (const Case& c : {Case{"\\\\.\\Usbscan7", ERROR_FILE_NOT_FOUND}, Case{"\\\\.\\Busy0", ERROR_BUSY}}) {
    EXPECT_EQ(open(c.name), INVALID_HANDLE_VALUE) << c.name;
    EXPECT_EQ(GetLastError(), c.error) << c.name;
  }
  win32::UnregisterDeviceOpener(opener);
  EXPECT_EQ(open("\\\\.\\Fake0"), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(Devices, IoControlGoesToTheDevice) {
  HANDLE h = open("\\\\.\\Fake0");
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char in[4] = {'a', 'b', 'c', 'd'}, out[8] = {};
  DWORD returned = 99;
  EXPECT_TRUE(DeviceIoControl(h, 0x220004, in, 4, out, sizeof out, &returned, nullptr));
  EXPECT_EQ(returned, 4u);
  EXPECT_EQ(std::memcmp(out, "abcd", 4), 0);
  EXPECT_EQ(device->lastCode, 0x220004u);
  EXPECT_FALSE(DeviceIoControl(h, 1, in, 4, out, 2, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  CloseHandle(h);

  EXPECT_FALSE(DeviceIoControl(h, 1, in, 4, out, 8, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  std::filesystem::create_directories(root.path() / "drives" / "c");
  HANDLE file = CreateFileA("C:\\f", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  EXPECT_FALSE(DeviceIoControl(file, 1, in, 4, out, 8, &returned, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
  CloseHandle(file);
}

TEST_F(Devices, OverlappedReadCompletesLater) {
  HANDLE h = open("\\\\.\\Fake0");
  HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
  OVERLAPPED ov{};
  ov.hEvent = event;
  char buffer[16] = {};
  DWORD n = 77;
  EXPECT_FALSE(ReadFile(h, buffer, sizeof buffer, &n, &ov));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));  // reset when the request began
  EXPECT_FALSE(GetOverlappedResult(h, &ov, &n, FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_INCOMPLETE));

  device->Feed("hello");
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_TRUE(GetOverlappedResult(h, &ov, &n, FALSE));
  EXPECT_EQ(n, 5u);
  EXPECT_STREQ(buffer, "hello");

  // Completed from another thread while the caller waits.
  EXPECT_FALSE(ReadFile(h, buffer, sizeof buffer, &n, &ov));
  std::thread feeder([&] { device->Feed("again"); });
  EXPECT_TRUE(GetOverlappedResult(h, &ov, &n, TRUE));
  feeder.join();
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(std::string(buffer, 5), "again");

  // A failure is reported with its own error, even one whose number is that of "pending".
  for (DWORD error : {static_cast<DWORD>(ERROR_GEN_FAILURE), static_cast<DWORD>(ERROR_NO_MORE_ITEMS)}) {
    EXPECT_FALSE(ReadFile(h, buffer, sizeof buffer, &n, &ov));
    device->Feed("", error);
    EXPECT_FALSE(GetOverlappedResult(h, &ov, &n, TRUE));
    EXPECT_EQ(GetLastError(), error);
    EXPECT_EQ(n, 0u);
  }
  CloseHandle(event);
  CloseHandle(h);
}

TEST_F(Devices, CancelIoAbortsPendingRequests) {
  HANDLE h = open("\\\\.\\Fake0");
  OVERLAPPED first{}, second{};
  char a[4], b[4];
  EXPECT_FALSE(ReadFile(h, a, sizeof a, nullptr, &first));
  EXPECT_FALSE(ReadFile(h, b, sizeof b, nullptr, &second));
  EXPECT_TRUE(CancelIo(h));
  DWORD n = 1;
  for (OVERLAPPED* ov : {&first, &second}) {
    EXPECT_FALSE(GetOverlappedResult(h, ov, &n, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
  }
  CloseHandle(h);
  EXPECT_FALSE(CancelIo(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(GetOverlappedResult(h, &first, &n, FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Devices, HostFilesFinishOverlappedRequestsAtOnce) {
  std::filesystem::create_directories(root.path() / "drives" / "c");
  HANDLE f = CreateFileA("C:\\data", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_OVERLAPPED, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  OVERLAPPED ov{};
  ov.hEvent = event;
  ov.Offset = 4;
  DWORD n = 0;
  EXPECT_TRUE(WriteFile(f, "abcd", 4, nullptr, &ov));
  EXPECT_TRUE(GetOverlappedResult(f, &ov, &n, FALSE));
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(GetFileSize(f, nullptr), 8u);  // written at offset 4, the gap reads as zeros

  ResetEvent(event);
  char buffer[8] = {};
  ov.Offset = 5;
  EXPECT_TRUE(ReadFile(f, buffer, sizeof buffer, nullptr, &ov));
  EXPECT_TRUE(GetOverlappedResult(f, &ov, &n, TRUE));
  EXPECT_EQ(n, 3u);
  EXPECT_STREQ(buffer, "bcd");
  ov.Offset = 8;
  EXPECT_FALSE(ReadFile(f, buffer, sizeof buffer, nullptr, &ov));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
  EXPECT_FALSE(GetOverlappedResult(f, &ov, &n, TRUE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
  EXPECT_TRUE(CancelIo(f));
  CloseHandle(event);
  CloseHandle(f);
}

}  // namespace
