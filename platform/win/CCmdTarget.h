/*
 * Turns a message, notification code and control id into a call of a member function, through
 * tables written with macros. BEGIN_MESSAGE_MAP opens a function that holds a class's static
 * table, each ON_ macro adds a row, and END_MESSAGE_MAP closes the table and links it to the base
 * class's map. The virtual GetMessageMap gives a search its starting table, that of the object's
 * own class. A row's thunk casts the target back to the class whose map it stands in, so it may
 * run only on an object of that class or one derived from it.
 */
#pragma once
// Message maps: each class that handles messages keeps a static table of
// {message, notification code, control id, handler}; a lookup walks the table
// of the class, then the tables of its bases.

#include "classic/Types.h"

class CCmdTarget;

using MessageThunk = LRESULT (*)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

// The macros fill rows by position, so the order of these fields must match theirs.
struct MessageMapEntry {
    UINT message;
    WORD code;  // WM_COMMAND only: the notification code
    UINT id;    // WM_COMMAND only: the command or control id
    MessageThunk thunk;
};

struct MessageMap {
    // A function, not a pointer to a map: each map is a local static made on its function's first
    // call, so no order of initialization between source files matters.
    const MessageMap* (*base)();
    const MessageMapEntry* entries;  // ends with an entry whose thunk is null
};

// Must not be a virtual base of a class with a map: the thunks static_cast down from it, which C++
// refuses then.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // The handler for a message in this object's map chain, or null.
    const MessageMapEntry* FindMessageEntry(UINT message, WPARAM wParam) const;

    // Runs a command through this object's map; TRUE if a handler took it.
    virtual BOOL OnCmdMsg(UINT id, WORD code);

    static const MessageMap* GetThisMessageMap();
    // A class without a map of its own inherits the nearest base's.
    virtual const MessageMap* GetMessageMap() const { return GetThisMessageMap(); }
};

// Leaves the access at public for whatever is declared after it in the class.
#define DECLARE_MESSAGE_MAP()                       \
public:                                             \
    static const MessageMap* GetThisMessageMap();   \
    const MessageMap* GetMessageMap() const override;

// The rows' lambdas stand inside a member function, so the handlers they call may be private. The
// functions defined here aren't inline: a map belongs in one source file.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                       \
    const MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const MessageMap* theClass::GetThisMessageMap() {                                \
        using ThisClass [[maybe_unused]] = theClass;                                 \
        using TheBaseClass = baseClass;                                              \
        static const MessageMapEntry entries[] = {
// The closing row also keeps the array from being empty when a map has no handlers.
#define END_MESSAGE_MAP()                                                        \
    {0, 0, 0, nullptr}                                                           \
    }                                                                            \
    ;                                                                            \
    static const MessageMap map = {&TheBaseClass::GetThisMessageMap, entries};   \
    return &map;                                                                 \
    }

// The lambda captures nothing, so it converts to a plain MessageThunk.
#define ON_COMMAND(id, memberFxn)                                                      \
    {WM_COMMAND, 0, static_cast<UINT>(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT { \
         static_cast<ThisClass*>(t)->memberFxn();                                       \
         return 0;                                                                      \
     }},
#define ON_BN_CLICKED(id, memberFxn)                                                            \
    {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT { \
         static_cast<ThisClass*>(t)->memberFxn();                                                \
         return 0;                                                                               \
     }},
#define ON_LBN_DBLCLK(id, memberFxn)                                                            \
    {WM_COMMAND, LBN_DBLCLK, static_cast<UINT>(id), [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT { \
         static_cast<ThisClass*>(t)->memberFxn();                                                \
         return 0;                                                                               \
     }},
#define ON_WM_DROPFILES()                                                           \
    {WM_DROPFILES, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM) -> LRESULT {           \
         static_cast<ThisClass*>(t)->OnDropFiles(reinterpret_cast<HDROP>(w));       \
         return 0;                                                                  \
     }},
#define ON_WM_SYSCOMMAND()                                                     \
    {WM_SYSCOMMAND, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {   \
         static_cast<ThisClass*>(t)->OnSysCommand(static_cast<UINT>(w), l);     \
         return 0;                                                              \
     }},
#define ON_WM_PAINT()                                                    \
    {WM_PAINT, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {      \
         static_cast<ThisClass*>(t)->OnPaint();                          \
         return 0;                                                       \
     }},
// Unlike the other rows, passes the handler's result back.
#define ON_WM_QUERYDRAGICON()                                                       \
    {WM_QUERYDRAGICON, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {          \
         return reinterpret_cast<LRESULT>(static_cast<ThisClass*>(t)->OnQueryDragIcon()); \
     }},
#define ON_WM_DESTROY()                                                  \
    {WM_DESTROY, 0, 0, [](CCmdTarget* t, WPARAM, LPARAM) -> LRESULT {    \
         static_cast<ThisClass*>(t)->OnDestroy();                        \
         return 0;                                                       \
     }},
// Width is the low word and height the high one: 0x01E00280 gives 640 and 480.
#define ON_WM_SIZE()                                                                              \
    {WM_SIZE, 0, 0, [](CCmdTarget* t, WPARAM w, LPARAM l) -> LRESULT {                            \
         static_cast<ThisClass*>(t)->OnSize(static_cast<UINT>(w), LOWORD(static_cast<WPARAM>(l)), \
                                            HIWORD(static_cast<WPARAM>(l)));                      \
         return 0;                                                                                \
     }},
