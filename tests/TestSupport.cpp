#include "tests/TestSupport.h"

#include <QTimer>

#include "platform/win/CDialog.h"

namespace test {

INT_PTR WithWindow(CDialog& dialog, const std::function<void()>& body) {
    QTimer::singleShot(0, [&] {
        body();
        dialog.EndDialog(IDOK);
    });
    return dialog.DoModal();
}

}  // namespace test
