#include "callbacks.h"

#include <algorithm>
#include <cstring>

#include "com/bstr.h"
#include "com/stream.h"
#include "win32/memory.h"

namespace wia::detail {

HRESULT Wia1Callback::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IWiaMiniDrvCallBack) {
    *object = static_cast<IWiaMiniDrvCallBack*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT Wia1Callback::MiniDrvCallback(LONG reason, LONG status, LONG percent, LONG offset, LONG length,
                                      PMINIDRV_TRANSFER_CONTEXT context, LONG reserved) {
  if (!options_.sink) result_->callbacks.push_back(CallbackRecord{reason, status, percent, offset, length, reserved});
  if (++calls_ == options_.cancelAtCallback) return S_FALSE;
  if (reason == IT_MSG_NEW_PAGE) {
    Finish();
    return S_OK;
  }
  if (reason != IT_MSG_DATA || !collectData_) return S_OK;
  // The data lies at the start of the transfer buffer and belongs at `offset` of the image.
  if (!context || !context->pTransferBuffer || offset < 0 || length < 0 || length > context->lBufferSize)
    return E_INVALIDARG;
  if (options_.sink) {
    pageOpen_ = true;
    return options_.sink->PageData(offset, context->pTransferBuffer, length);
  }
  size_t end = static_cast<size_t>(offset) + static_cast<size_t>(length);
  if (page_.size() < end) page_.resize(end);
  std::memcpy(page_.data() + offset, context->pTransferBuffer, static_cast<size_t>(length));
  pageOpen_ = true;
  return S_OK;
}

void Wia1Callback::Finish() {
  if (!pageOpen_) return;
  if (options_.sink) {
    pageOpen_ = false;
    options_.sink->PageEnd();
    return;
  }
  result_->pages.push_back(std::move(page_));
  page_.clear();
  pageOpen_ = false;
}

Wia2Callback::~Wia2Callback() {
  for (IStream* s : streams_) s->Release();
}

HRESULT Wia2Callback::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IWiaMiniDrvCallBack) {
    *object = static_cast<IWiaMiniDrvCallBack*>(this);
  } else if (iid == IID_IWiaMiniDrvTransferCallback) {
    *object = static_cast<IWiaMiniDrvTransferCallback*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

HRESULT Wia2Callback::MiniDrvCallback(LONG reason, LONG status, LONG percent, LONG offset, LONG length,
                                      PMINIDRV_TRANSFER_CONTEXT, LONG reserved) {
  if (!options_.sink) result_->callbacks.push_back(CallbackRecord{reason, status, percent, offset, length, reserved});
  return S_OK;
}

HRESULT Wia2Callback::GetNextStream(LONG, BSTR, BSTR fullItemName, IStream** stream) {
  if (!stream) return E_INVALIDARG;
  *stream = nullptr;
  ++requests_;
  result_->streamRequests.push_back(com::BstrText(fullItemName));
  if (requests_ == options_.cancelAtStream) return S_FALSE;
  if (std::find(options_.skipStreams.begin(), options_.skipStreams.end(), requests_) != options_.skipStreams.end())
    return WIA_STATUS_SKIP_ITEM;
  if (options_.sink) {
    // The page before this request is complete.
    if (sinkPageOpen_) options_.sink->PageEnd();
    sinkPageOpen_ = false;
    HRESULT hr = options_.sink->OpenPage(stream);
    if (FAILED(hr)) return hr;
    if (!*stream) return E_POINTER;
    sinkPageOpen_ = true;
    return S_OK;
  }
  IStream* made = nullptr;
  HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &made);
  if (FAILED(hr)) return hr;
  streams_.push_back(made);
  made->AddRef();
  *stream = made;
  return S_OK;
}

HRESULT Wia2Callback::SendMessage(LONG, WiaTransferParams* params) {
  if (!params) return E_INVALIDARG;
  if (!options_.sink) result_->messages.push_back(*params);
  return options_.messageAnswer;
}

void Wia2Callback::Finish() {
  if (sinkPageOpen_) options_.sink->PageEnd();
  sinkPageOpen_ = false;
  for (IStream* s : streams_) {
    STATSTG stat{};
    HGLOBAL memory = nullptr;
    std::vector<BYTE> page;
    if (SUCCEEDED(s->Stat(&stat, STATFLAG_NONAME)) && SUCCEEDED(GetHGlobalFromStream(s, &memory))) {
      auto* bytes = static_cast<BYTE*>(GlobalLock(memory));
      if (bytes) {
        page.assign(bytes, bytes + stat.cbSize.QuadPart);
        GlobalUnlock(memory);
      }
    }
    result_->pages.push_back(std::move(page));
    s->Release();
  }
  streams_.clear();
}

}  // namespace wia::detail
