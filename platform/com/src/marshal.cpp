// Interfaces handed between threads through a stream (see combase.h: no proxies are made).
#include <cstring>

#include "com/combase.h"
#include "com/stream.h"
#include "win32/errors.h"

namespace {

// What the stream holds: a mark, the interface id and the interface pointer.
constexpr char kMark[4] = {'P', 'M', 'I', 'F'};
struct Packet {
  char mark[4];
  IID iid;
  IUnknown* object;
};

}  // namespace

HRESULT CoMarshalInterThreadInterfaceInStream(REFIID iid, LPUNKNOWN object, IStream** stream) {
  if (stream == nullptr) return E_INVALIDARG;
  *stream = nullptr;
  if (object == nullptr) return E_INVALIDARG;
  Packet packet{};
  std::memcpy(packet.mark, kMark, sizeof kMark);
  packet.iid = iid;
  HRESULT hr = object->QueryInterface(iid, reinterpret_cast<void**>(&packet.object));
  if (FAILED(hr)) return hr;
  if (packet.object == nullptr) return E_NOINTERFACE;
  IStream* made = nullptr;
  hr = CreateStreamOnHGlobal(nullptr, TRUE, &made);
  ULONG written = 0;
  if (SUCCEEDED(hr)) hr = made->Write(&packet, sizeof packet, &written);
  if (SUCCEEDED(hr) && written != sizeof packet) hr = E_OUTOFMEMORY;
  if (SUCCEEDED(hr)) hr = made->Seek(com::MakeLargeInteger(0), STREAM_SEEK_SET, nullptr);
  if (FAILED(hr)) {
    if (made) made->Release();
    packet.object->Release();
    return hr;
  }
  *stream = made;
  return S_OK;
}

HRESULT CoGetInterfaceAndReleaseStream(IStream* stream, REFIID iid, LPVOID* object) {
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  if (stream == nullptr) return E_INVALIDARG;
  Packet packet{};
  ULONG read = 0;
  HRESULT hr = stream->Read(&packet, sizeof packet, &read);
  stream->Release();
  if (FAILED(hr) || read != sizeof packet || std::memcmp(packet.mark, kMark, sizeof kMark) != 0 ||
      packet.object == nullptr)
    return E_INVALIDARG;
  // The calling thread must have initialised COM, as for any activation.
  if (!com::ThreadInitialized()) {
    packet.object->Release();
    return CO_E_NOTINITIALIZED;
  }
  hr = packet.object->QueryInterface(iid, object);
  packet.object->Release();
  return hr;
}
