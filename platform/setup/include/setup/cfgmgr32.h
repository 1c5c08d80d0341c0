// The configuration manager: the device tree's nodes by instance id.
#pragma once

#include "win32/types.h"

using DEVINST = DWORD;
using DEVNODE = DWORD;
using PDEVINST = DEVINST*;
using CONFIGRET = DWORD;
using DEVINSTID_A = char*;
using PCHAR = char*;

#define CR_SUCCESS 0x00u
#define CR_INVALID_POINTER 0x03u
#define CR_INVALID_FLAG 0x04u
#define CR_INVALID_DEVNODE 0x05u
#define CR_NO_SUCH_DEVNODE 0x0Du
#define CR_FAILURE 0x13u
#define CR_REGISTRY_ERROR 0x14u
#define CR_REMOVE_VETOED 0x17u
#define CR_INVALID_DEVICE_ID 0x1Eu
#define CR_BUFFER_SMALL 0x1Au
#define CR_NO_SUCH_REGISTRY_KEY 0x2Eu

#define CM_GETIDLIST_FILTER_NONE 0x0u
#define CM_GETIDLIST_FILTER_ENUMERATOR 0x1u
#define CM_LOCATE_DEVNODE_NORMAL 0x0u
#define CM_LOCATE_DEVNODE_PHANTOM 0x1u
#define CM_REGISTRY_HARDWARE 0x0u
#define CM_REGISTRY_SOFTWARE 0x1u
#define CM_REENUMERATE_NORMAL 0x0u
#define CM_REENUMERATE_SYNCHRONOUS 0x1u
#define CM_REMOVE_UI_OK 0x0u

#define DN_DRIVER_LOADED 0x00000002u
#define DN_STARTED 0x00000008u
#define DN_HAS_PROBLEM 0x00000400u
#define CM_PROB_NOT_CONFIGURED 0x01u
#define CM_PROB_FAILED_INSTALL 0x1Cu

// The instance ids, each ended by a NUL and the list by another. The enumerator filter is an
// enumerator ("PCI") or a device id ("PCI\VEN_1000&DEV_000F"): the instances below it.
CONFIGRET CM_Get_Device_ID_List_SizeA(PULONG length, PCSTR filter, ULONG flags);
CONFIGRET CM_Get_Device_ID_ListA(PCSTR filter, PCHAR buffer, ULONG length, ULONG flags);
// A null or empty id is the root of the tree; a device without a node (removed, or not plugged
// in) is found only with CM_LOCATE_DEVNODE_PHANTOM.
CONFIGRET CM_Locate_DevNodeA(PDEVINST devinst, DEVINSTID_A id, ULONG flags);
CONFIGRET CM_Get_Parent(PDEVINST parent, DEVINST devinst, ULONG flags);
CONFIGRET CM_Get_Device_IDA(DEVINST devinst, PCHAR buffer, ULONG length, ULONG flags);
// Deletes the node's hardware (or software) registry key; CR_NO_SUCH_REGISTRY_KEY when it has none.
CONFIGRET CM_Delete_DevNode_Key(DEVNODE devnode, ULONG profile, ULONG flags);
// Removes the node and the nodes below it from the tree (the devices stay known).
CONFIGRET CM_Remove_SubTree(DEVINST devinst, ULONG flags);
// Finds the devices below the node again: every device that is plugged in gets its node back.
// The device tree's scripted answer can make it fail.
CONFIGRET CM_Reenumerate_DevNode(DEVINST devinst, ULONG flags);
CONFIGRET CM_Get_DevNode_Status(PULONG status, PULONG problem, DEVINST devinst, ULONG flags);
