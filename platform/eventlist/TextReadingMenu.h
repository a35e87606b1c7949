#pragma once
// The event list's choice of how the file's own texts are read: the part
// "文字コード" of its context menu, after コピー, with one radio item for each
// reading: Shift-JIS (code page 932, as the program starts), UTF-8, Latin-1
// (Windows-1252 for 0x80..0x9F) and 自動 (the file's texts as they together
// suggest, which it shows once a file is open: "自動 (Latin-1)").
// The choice is the list's model's (ListModel::setTextReading): it lasts as
// long as the list, for the running program, and is stored nowhere.  A
// change repaints the list from the rows as they are, with no new listing.
//
// Keys: the menu key (or Shift+F10), then E for 文字コード, then S, U, L or A.
// There is no key of its own: four readings have no order a key could step
// through without hiding which one is on, and no program for these files
// has one that users would bring along.

class ReportView;

void AddTextReadingMenu(ReportView& view);
