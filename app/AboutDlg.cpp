/*
 * Ties the About box class to its dialog template, IDD_ABOUTBOX.
 */
#include "app/AboutDlg.h"

#include "res/Resource.h"

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
