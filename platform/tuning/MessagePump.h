#pragma once
// Letting pending window messages through from inside a long handler.

// Handles the window messages (Qt's events) that are pending now, for at
// most a few milliseconds, without waiting for new ones.  Keyboard navigation
// of dialogs (Tab, Enter, Esc) is not carried out for messages handled here;
// clicks are.
void PumpPendingMessages();

// TRUE while PumpPendingMessages is handling messages.
bool InMessagePump();
