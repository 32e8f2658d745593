#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "document/recent_files.h"
#include "support/qt_printers.h"

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The list is written on a thread of its own: what a change leaves must be
// in the file once the list is flushed or gone, for the next start to read.
TEST(RecentFilesTest, AChangeReachesTheFileForTheNextStartNewestFirst) {
    const QTemporaryDir home;
    const QString file = home.path() + QStringLiteral("/grafelto/recent");  // folder made on use
    {
        RecentFiles recent(file);
        for (int i = 0; i < RecentFiles::kMax + 2; ++i) {
            recent.add(QStringLiteral("/charts/%1.jpg").arg(i));
        }
        recent.add(QStringLiteral("/charts/5.jpg"));
    }  // gone at once after its last change
    RecentFiles next(file);
    ASSERT_EQ(next.names().size(), RecentFiles::kMax);
    EXPECT_EQ(next.names().front(), QStringLiteral("/charts/5.jpg"));
    EXPECT_EQ(next.names().at(1), QStringLiteral("/charts/11.jpg"));
    EXPECT_EQ(next.names().back(), QStringLiteral("/charts/2.jpg"));

    next.remove(QStringLiteral("/charts/5.jpg"));
    next.flush();
    EXPECT_TRUE(contents(file).startsWith("/charts/11.jpg\n/charts/10.jpg\n"));
    EXPECT_FALSE(contents(file).contains("/charts/5.jpg"));
}

}  // namespace
