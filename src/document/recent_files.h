#pragma once

#include <QString>
#include <QStringList>

#include <future>

// The pictures and projects opened or saved last, newest first, kept in a
// small file of the user's configuration folder so that they outlive the
// program. A name that is not there any more is dropped when it is chosen.
class RecentFiles final {
public:
    static constexpr int kMax = 10;

    // `file` holds the list; nothing is read or written while it is empty.
    explicit RecentFiles(QString file);
    // Waits for the last change to reach the file.
    ~RecentFiles();
    RecentFiles(const RecentFiles&) = delete;
    RecentFiles& operator=(const RecentFiles&) = delete;
    // $XDG_CONFIG_HOME/grafelto/recent, or ~/.config/grafelto/recent.
    static QString defaultFile();

    const QStringList& names() const { return names_; }
    // `path` was opened or saved: it goes first. A write that fails loses
    // the list's update only, never the work, so it is not reported.
    // The file is written on a thread of its own, so that an open or a
    // save is on the screen without waiting for the disk.
    void add(const QString& path);
    void remove(const QString& path);
    // Returns once the list as it stands is in its file.
    void flush();

private:
    void save();

    QString file_;
    QStringList names_;
    std::future<void> writing_;
};
