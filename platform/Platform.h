#pragma once
// Everything the program uses of the window layer.

#include "platform/CCmdTarget.h"
#include "platform/CDC.h"
#include "platform/CDialog.h"
#include "platform/CEdit.h"
#include "platform/CFile.h"
#include "platform/CFileDialog.h"
#include "platform/CListBox.h"
#include "platform/CListCtrl.h"
#include "platform/CMenu.h"
#include "platform/CProgressCtrl.h"
#include "platform/CString.h"
#include "platform/CWinApp.h"
#include "platform/CWnd.h"
#include "platform/MessagePump.h"
#include "platform/Resources.h"
#include "platform/Types.h"
