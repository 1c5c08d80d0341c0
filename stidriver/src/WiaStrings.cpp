#include "WiaStrings.h"

#include "WiaMiniDriverCore.h"

void AppendWiaDriverStrings(std::vector<win32::StringEntry>& strings) {
  static const win32::StringEntry texts[] = {
      {kIdsDeviceConnected, u"Device connected"},
      {kIdsDeviceDisconnected, u"Device disconnected"},
      {kIdsDeviceConnectedDesc, u"This event is sent when the device is initially connected to the computer"},
      {kIdsDeviceDisconnectedDesc, u"This event is sent when the device is disconnected from the computer"},
      {kIdsTreeUpdated, u"WIA item tree updated"},
      {kIdsTreeUpdatedDesc, u"This event is sent when the WIA item tree is updated by other clients"},
      {kIdsSynchronize, u"WIA Synchronize command"},
      {kIdsSynchronizeDesc, u"This command instrcuts the driver to rebuild its driver item tree"},
  };
  strings.insert(strings.end(), std::begin(texts), std::end(texts));
}
