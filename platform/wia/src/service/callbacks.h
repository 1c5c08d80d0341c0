// The application's side of a transfer as the service plays it: the WIA 1.0 data callback and
// the WIA 2.0 stream callback, each collecting pages and answering as the options say.
#pragma once

#include <vector>

#include "wia/minidrv.h"
#include "wia/service.h"

namespace wia::detail {

// Lives on the stack of one transfer; references are counted but never free it.
class Wia1Callback final : public IWiaMiniDrvCallBack {
 public:
  Wia1Callback(const TransferOptions& options, TransferResult* result, bool collectData)
      : options_(options), result_(result), collectData_(collectData) {}
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT MiniDrvCallback(LONG reason, LONG status, LONG percent, LONG offset, LONG length,
                          PMINIDRV_TRANSFER_CONTEXT context, LONG reserved) override;
  // Hands over a page that no end-of-page message closed.
  void Finish();

 private:
  const TransferOptions& options_;
  TransferResult* result_;
  bool collectData_;
  std::vector<BYTE> page_;
  bool pageOpen_ = false;
  int calls_ = 0;
  ULONG refs_ = 1;
};

class Wia2Callback final : public IWiaMiniDrvCallBack, public IWiaMiniDrvTransferCallback {
 public:
  Wia2Callback(const TransferOptions& options, TransferResult* result) : options_(options), result_(result) {}
  ~Wia2Callback();
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT MiniDrvCallback(LONG reason, LONG status, LONG percent, LONG offset, LONG length,
                          PMINIDRV_TRANSFER_CONTEXT context, LONG reserved) override;
  HRESULT GetNextStream(LONG flags, BSTR itemName, BSTR fullItemName, IStream** stream) override;
  HRESULT SendMessage(LONG flags, WiaTransferParams* params) override;
  // Copies every stream the driver was given into the result's pages.
  void Finish();

 private:
  const TransferOptions& options_;
  TransferResult* result_;
  std::vector<IStream*> streams_;
  bool sinkPageOpen_ = false;  // a stream of the sink was handed out and its page not yet ended
  int requests_ = 0;
  ULONG refs_ = 1;
};

}  // namespace wia::detail
