// A stand-in for the emulator daemon that answers with given bytes: each request frame a
// connection sends is answered with the next frame of the script, sent as it stands (its 4-byte
// length as written, cut short at the script's end). The connection that gets the script's last
// reply is closed after it, and so is one that asks once the script is used up. Tests and fuzz targets put it behind a port to play a device that answers
// anything at all.
#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace emulator {

class ScriptedDaemon {
 public:
  // Listens on `socketPath` (an existing file there is replaced).
  explicit ScriptedDaemon(std::string socketPath);
  ~ScriptedDaemon();
  ScriptedDaemon(const ScriptedDaemon&) = delete;
  ScriptedDaemon& operator=(const ScriptedDaemon&) = delete;

  bool Listening() const { return listener_ >= 0; }
  const std::string& socketPath() const { return path_; }
  // Starts a new script (and a new record of requests).
  void Play(std::vector<uint8_t> script);
  // Ends every connection and waits for their threads.
  void Finish();
  // The request bodies received since the script started.
  std::vector<std::vector<uint8_t>> Requests() const;
  // The script's frames: each body with its little-endian length in front.
  static void AppendFrame(std::vector<uint8_t>& script, const std::vector<uint8_t>& body);

 private:
  void Accept();
  void Serve(int fd);
  // The next reply of the script (`last` when it ends the script); false once it is used up.
  bool NextReply(std::vector<uint8_t>* reply, bool* last);

  std::string path_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::thread acceptor_;
  mutable std::mutex lock_;
  std::vector<uint8_t> script_;
  size_t at_ = 0;
  std::vector<std::vector<uint8_t>> requests_;
  struct Connection {
    int fd;
    std::thread thread;
  };
  std::list<Connection> connections_;
};

}  // namespace emulator
