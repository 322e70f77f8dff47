#include "TolmMac/UI/Chat/DesktopAttachmentChooser.h"

#include "testsupport/TemporaryFolder.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using namespace tolm;
using tolm::testing::TemporaryFolder;

QFileDialog* openDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

TEST(DesktopAttachmentChooserTest, OffersTheAttachableTypes) {
    const QString filter = DesktopAttachmentChooser::nameFilter();
    for (const char* pattern :
         {"*.png", "*.jpg", "*.gif", "*.webp", "*.heic", "*.tiff", "*.pdf", "*.txt", "*.csv", "*.md"}) {
        EXPECT_TRUE(filter.contains(QLatin1String(pattern))) << pattern;
    }
    EXPECT_FALSE(filter.contains(QStringLiteral("*.exe")));
}

TEST(DesktopAttachmentChooserTest, AFreeStandingPanelThatAnswersOnlyWhenConfirmed) {
    TemporaryFolder folder;
    const QString first = folder.write(QStringLiteral("a.txt"), "a");
    const QString second = folder.write(QStringLiteral("b.pdf"), "b");
    QWidget window;
    window.show();
    DesktopAttachmentChooser chooser;
    QList<QList<QUrl>> answers;
    const auto record = [&answers](const QList<QUrl>& files) { answers.append(files); };

    chooser.chooseFiles(&window, record);
    QPointer<QFileDialog> dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Attach files or images"));
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Attach"));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    auto* message = dialog->findChild<QLabel*>(QStringLiteral("attachmentChooser.message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(),
              QStringLiteral("Add up to 3 files. PDFs: 2 MB. Text files: 40 KB. Large images are resized."));
    dialog->reject();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_TRUE(dialog.isNull()) << "a closed panel goes away";

    chooser.chooseFiles(&window, record);
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(folder.path());
    dialog->selectFile(QStringLiteral("\"a.txt\" \"b.pdf\""));
    static_cast<QDialog*>(dialog.data())->accept();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first(), (QList<QUrl>{QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)}));
}

} // namespace
