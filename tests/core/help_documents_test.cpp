/*
 * Tests where the program finds its help documents. locateHelpDocument tries the working folder
 * and then a list of shipped folders, while findInFolders searches just the list it is given.
 * docFoldersBeside derives such a list from the program's own folder, and shippedDocFolders
 * returns that list unless an override is set. The override outlasts the call that sets it, so a
 * test that sets one must also clear it. The lookups run on small files in temporary folders.
 */
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/help_documents.h"
#include "support/test_env.h"

namespace {

// A failed assertion leaves only this function, not the calling test. The file is closed on
// return, so it is complete before a lookup.
void writeFile(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write("%PDF-1.4\n");
}

// Where a copy of the document lies, and which copy is chosen.
enum class Copy { None, Plain, Folder };
enum class Expect { Nothing, Working, First, Second };

struct LookupCase {
    const char* what;
    Copy working;
    Copy first;
    Copy second;
    Expect expect;
};

const LookupCase kLookupCases[] = {
    {"the working folder's copy wins", Copy::Plain, Copy::Plain, Copy::Plain, Expect::Working},
    {"without one, the first shipped copy", Copy::None, Copy::Plain, Copy::Plain, Expect::First},
    {"a later shipped folder when the first lacks it", Copy::None, Copy::None, Copy::Plain,
     Expect::Second},
    {"nothing anywhere", Copy::None, Copy::None, Copy::None, Expect::Nothing},
    {"a folder bearing the name is passed over", Copy::Folder, Copy::Folder, Copy::Plain,
     Expect::Second},
    {"only folders bearing the name", Copy::Folder, Copy::None, Copy::Folder, Expect::Nothing},
};

TEST(HelpDocuments, WorkingFolderFirstThenShippedFolders) {
    const QString name = QString::fromLatin1(kUserGuideFile);
    for (const LookupCase& c : kLookupCases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so that no copy from an earlier case can be found.
        ScopedWorkingFolder working;
        QTemporaryDir first;
        QTemporaryDir second;
        const auto place = [&](const QString& folder, Copy copy) {
            if (copy == Copy::Plain) {
                writeFile(QDir(folder).filePath(name));
            } else if (copy == Copy::Folder) {
                ASSERT_TRUE(QDir(folder).mkdir(name));
            }
        };
        place(working.path(), c.working);
        place(first.path(), c.first);
        place(second.path(), c.second);

        // Stays empty when nothing is to be found; cleanPath keeps it empty, so one comparison
        // serves all cases.
        QString expected;
        switch (c.expect) {
        case Expect::Nothing:
            break;
        case Expect::Working:
            expected = working.file(name);
            break;
        case Expect::First:
            expected = first.filePath(name);
            break;
        case Expect::Second:
            expected = second.filePath(name);
            break;
        }
        const QString found = locateHelpDocument(name, {first.path(), second.path()});
        EXPECT_EQ(QDir::cleanPath(found), QDir::cleanPath(expected));
        if (!found.isEmpty()) {
            // The working folder's copy needs this too: a relative path would point elsewhere once
            // the working folder changes.
            EXPECT_TRUE(QDir::isAbsolutePath(found));
        }
    }
}

TEST(HelpDocuments, FindInFoldersIgnoresTheWorkingFolder) {
    ScopedWorkingFolder working;
    const QString name = QString::fromLatin1(kHowItWorksFile);
    writeFile(working.file(name));
    QTemporaryDir shipped;
    // The working folder holds the document at this point, so an empty result shows that it was
    // not searched.
    EXPECT_TRUE(findInFolders(name, {shipped.path()}).isEmpty());
    writeFile(shipped.filePath(name));
    EXPECT_EQ(findInFolders(name, {shipped.path()}), shipped.filePath(name));
}

// The folder the program looks in must be the one the documents are
// installed into, for any installation prefix.
TEST(HelpDocuments, ShippedFolderIsTheInstalledDocFolder) {
    const QString prefix = QStringLiteral("/opt/somewhere");
    const QStringList folders =
        docFoldersBeside(prefix + QStringLiteral("/" GRAFELTO_INSTALL_BINDIR));
    ASSERT_FALSE(folders.isEmpty());
    // The prefix is never created, so the folder must come from the path alone. The result is
    // compared uncleaned and must therefore hold no ".." steps.
    EXPECT_EQ(folders.first(),
              QDir::cleanPath(prefix + QStringLiteral("/" GRAFELTO_INSTALL_DOCDIR)));
}

// A program run from the build tree finds the documents the build typeset.
TEST(HelpDocuments, BuildTreeProgramsFindTheTypesetDocuments) {
    const QStringList folders = docFoldersBeside(QCoreApplication::applicationDirPath());
    for (const char* name : {kUserGuideFile, kHowItWorksFile}) {
        const QString built =
            QDir(QStringLiteral(GRAFELTO_DOC_OUTPUT_DIR)).filePath(QString::fromLatin1(name));
        // A document that was not built gives an empty path and fails here.
        EXPECT_EQ(findInFolders(QString::fromLatin1(name), folders), QDir::cleanPath(built))
            << name;
    }
}

TEST(HelpDocuments, OverrideReplacesAndRestoresTheShippedFolders) {
    const QStringList own = docFoldersBeside(QCoreApplication::applicationDirPath());
    EXPECT_EQ(shippedDocFolders(), own);
    overrideShippedDocFolders(QStringList{QStringLiteral("/nowhere")});
    EXPECT_EQ(shippedDocFolders(), QStringList{QStringLiteral("/nowhere")});
    // No value clears the override, which is different from an empty list. The checks before it do
    // not end the test on failure, so later tests still get the real folders.
    overrideShippedDocFolders(std::nullopt);
    EXPECT_EQ(shippedDocFolders(), own);
}

}  // namespace
