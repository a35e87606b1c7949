#pragma once
// The pace of a long search (SearchRows): window messages are let through
// once a frame, as a listing does, so that the window goes on painting and
// answering; the search stops on Esc (which then goes nowhere else: it
// would end the program or close a box), or when keepGoing says so after
// messages were let through (the rows changed, the window closed).

#include <QObject>
#include <chrono>
#include <functional>

class SearchPace : public QObject {
public:
    // progress(percent) before each pass of messages; keepGoing() after it.
    SearchPace(std::chrono::milliseconds frame, std::function<void(int)> progress, std::function<bool()> keepGoing);
    ~SearchPace() override;
    SearchPace(const SearchPace&) = delete;
    SearchPace& operator=(const SearchPace&) = delete;

    // For SearchRows: after read of rows rows, whether to go on.
    bool operator()(long long read, long long rows);
    bool stoppedByKey() const { return m_escape; }
    // How often messages were let through.
    int passes() const { return m_passes; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::chrono::milliseconds m_frame;
    std::function<void(int)> m_progress;
    std::function<bool()> m_keepGoing;
    std::chrono::steady_clock::time_point m_due;
    bool m_escape = false;
    int m_passes = 0;
};
