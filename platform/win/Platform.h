#pragma once
// Everything the program uses of the window layer.

#include "classic/CString.h"
#include "classic/Resources.h"
#include "classic/Types.h"
#include "platform/tuning/MessagePump.h"
#include "platform/win/CCmdTarget.h"
#include "platform/win/CDC.h"
#include "platform/win/CDialog.h"
#include "platform/win/CEdit.h"
#include "platform/win/CFileDialog.h"
#include "platform/win/CListBox.h"
#include "platform/win/CListCtrl.h"
#include "platform/win/CMenu.h"
#include "platform/win/CProgressCtrl.h"
#include "platform/win/CWinApp.h"
#include "platform/win/CWnd.h"
#include "platform/win/DropFiles.h"
