#pragma once

#include <QString>
#include <QStringList>

// The pictures and projects opened or saved last, newest first, kept in a
// small file of the user's configuration folder so that they outlive the
// program. A name that is not there any more is dropped when it is chosen.
class RecentFiles final {
public:
    static constexpr int kMax = 10;

    // `file` holds the list; nothing is read or written while it is empty.
    explicit RecentFiles(QString file);
    // $XDG_CONFIG_HOME/grafelto/recent, or ~/.config/grafelto/recent.
    static QString defaultFile();

    const QStringList& names() const { return names_; }
    // `path` was opened or saved: it goes first. A write that fails loses
    // the list's update only, never the work, so it is not reported.
    void add(const QString& path);
    void remove(const QString& path);

private:
    void save() const;

    QString file_;
    QStringList names_;
};
