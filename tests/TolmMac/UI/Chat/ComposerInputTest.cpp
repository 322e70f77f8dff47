/*
 * Drives a ComposerInput with synthetic keys, input-method events, clipboard contents and drags,
 * and checks its text, height, caret, undo history and focus. The fixture places the editor in a
 * real window beside a line edit, since focus and undo have to be judged against a neighbour.
 * `make` wires the editor's signals and its paste callback to members of the fixture, which the
 * tests set beforehand or read afterwards. The ComposerPaste tests cover the choice between text
 * and attachment by itself, which the paste tests then exercise through the editor.
 */
#include "TolmMac/UI/Chat/ComposerInput.h"

#include "TolmMac/UI/Chat/ComposerPaste.h"
#include "testsupport/TemporaryFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <memory>

namespace tolm {
namespace {

using testing::TemporaryFolder;

// Joined without a trailing break, so `lines(3)` holds three rows and two line breaks.
QString lines(int count) {
    QStringList rows;
    for (int row = 1; row <= count; ++row) {
        rows.append(QStringLiteral("line %1").arg(row));
    }
    return rows.join(QLatin1Char('\n'));
}

// A composer editor in a window of its own, beside a one-line field, with what it reported.
class ComposerInputTest : public ::testing::Test {
protected:
    // A second call adds another editor to the same window and repoints `input`; the earlier one
    // stays until the window goes or the test deletes it. Without attachments the paste callback
    // stays empty, and without submit nothing is connected to the signal, so the editor has to
    // cope with both by itself.
    ComposerInput* make(const QString& text = QString(), bool withAttachments = true, bool withSubmit = true,
                        bool focusOnAppear = false) {
        ComposerInput::Configuration configuration;
        configuration.placeholder = QStringLiteral("Ask Tolm…");
        configuration.focusOnAppear = focusOnAppear;
        if (withAttachments) {
            configuration.onPasteAttachments = [this](const Pasteboard& pasteboard) {
                // One entry per offer, holding its number of URLs, so an image or an address sent
                // as text adds 0. The return value tells the editor whether the paste was taken.
                pasted.append(pasteboard.urls().size());
                return takePastes;
            };
        }
        input = new ComposerInput(text, std::move(configuration));
        if (withSubmit) {
            QObject::connect(input, &ComposerInput::submitRequested, [this] { ++submits; });
        }
        if (withAttachments) {
            QObject::connect(input, &ComposerInput::attachmentDragChanged,
                             [this](bool over) { dragReports.append(over); });
        }
        layout->addWidget(input);
        window.resize(420, 300);
        window.show();
        return input;
    }

    ComposerTextView* view() const { return input->textView(); }

    // The clipboard takes ownership, so each call needs a fresh heap object.
    void setClipboard(QMimeData* data) { QApplication::clipboard()->setMimeData(data); }

    QMimeData* fileData(const QString& text = QString()) {
        auto* data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(folder.write(QStringLiteral("notes.txt"), "notes"))});
        // Null, not empty, means no text at all: the data then carries the file's URL alone.
        if (!text.isNull()) {
            data->setText(text);
        }
        return data;
    }

    // Sends a drag of `data` over the editor; true when the editor offered to take it.
    bool dragOver(const QMimeData& data) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &enter);
        // Copy and move are both on offer, so acceptance alone would not show that the editor
        // settled on a copy.
        return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    }

    bool drop(const QMimeData& data) {
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &dropped);
        return dropped.isAccepted();
    }

    TemporaryFolder folder;
    // Declared ahead of the layout and the field, whose initialisers take its address.
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    QLineEdit* field = new QLineEdit(&window);
    ComposerInput* input = nullptr;
    int submits = 0;
    bool takePastes = true;
    QList<qsizetype> pasted;
    QList<bool> dragReports;

    ComposerInputTest() { layout->addWidget(field); }
};

TEST_F(ComposerInputTest, ReturnSendsAndShiftReturnStartsALine) {
    struct Row {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int submits;
        QString text;
    };
    const Row rows[] = {
        {"Return", Qt::Key_Return, Qt::NoModifier, 1, QStringLiteral("Hi")},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 1, QStringLiteral("Hi")},
        {"Alt-Return", Qt::Key_Return, Qt::AltModifier, 1, QStringLiteral("Hi")},
        {"Shift-Return", Qt::Key_Return, Qt::ShiftModifier, 0, QStringLiteral("Hi\n")},
        {"Shift-Enter", Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier, 0, QStringLiteral("Hi\n")},
    };
    make(QStringLiteral("Hi"));
    QStringList edits;
    QObject::connect(input, &ComposerInput::textEdited, [&](const QString& text) { edits.append(text); });
    for (const Row& row : rows) {
        submits = 0;
        input->setText(QStringLiteral("Hi"));
        QTest::keyClick(view(), row.key, row.modifiers);
        EXPECT_EQ(submits, row.submits) << row.name;
        EXPECT_EQ(input->text(), row.text) << row.name;
    }
    // The user's new line reached the binding; texts set from outside were not reported back.
    EXPECT_EQ(edits, QStringList(2, QStringLiteral("Hi\n")));
}

TEST_F(ComposerInputTest, ReturnWithoutASubmitActionDoesNothing) {
    make(QStringLiteral("Hi"), true, false);
    // Return is swallowed even when nothing listens for the submit; it does not fall back to a
    // line break.
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(input->text(), QStringLiteral("Hi"));
}

TEST_F(ComposerInputTest, ReturnDuringCompositionNeitherSendsNorSplitsTheComposition) {
    make();
    // Text being composed is held outside the document, which is why `text()` stays empty until
    // the commit.
    QInputMethodEvent composing(QStringLiteral("にほ"), {});
    QApplication::sendEvent(view(), &composing);
    ASSERT_TRUE(view()->hasMarkedText());
    QTest::keyClick(view(), Qt::Key_Return);
    QTest::keyClick(view(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(submits, 0);
    EXPECT_EQ(input->text(), QString());

    // A commit with no preedit text ends the composition, so the next Return sends again.
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("日本"));
    QApplication::sendEvent(view(), &committed);
    EXPECT_FALSE(view()->hasMarkedText());
    EXPECT_EQ(input->text(), QStringLiteral("日本"));
    QTest::keyClick(view(), Qt::Key_Return);
    EXPECT_EQ(submits, 1);
}

TEST_F(ComposerInputTest, GrowsWithItsLinesUpToTheMaximumAndThenScrolls) {
    make();
    // Without a proposed width the editor answers 600, and a width of 0 is raised to 1. One line
    // fits into the height of 24 that an empty editor has, so both are equally high.
    EXPECT_EQ(input->sizeThatFits(std::nullopt).width(), 600);
    EXPECT_EQ(input->sizeThatFits(0).width(), 1);
    EXPECT_EQ(input->sizeThatFits(400).height(), 24) << "empty";
    input->setText(QStringLiteral("One line"));
    EXPECT_EQ(input->sizeThatFits(400).height(), 24) << "one line";

    int previous = 0;
    for (int count = 1; count <= 14; ++count) {
        input->setText(lines(count));
        // The layout applies a new height when events run; without this, `height()` could still be
        // that of the previous text.
        QApplication::processEvents();
        const int height = input->height();
        EXPECT_EQ(height, input->sizeThatFits(input->width()).height()) << count;
        EXPECT_GE(height, previous) << count;
        if (count >= 3) {
            EXPECT_GT(height, 24) << count;
        }
        previous = height;
    }
    // Fourteen lines need more than the cap of 160, so the height stops there and the rest is
    // reached by scrolling.
    EXPECT_EQ(previous, 160);
    EXPECT_GT(view()->verticalScrollBar()->maximum(), 0);

    // Narrow proposals wrap the text into more lines.
    input->setText(QStringLiteral("a fairly long sentence that wraps when the editor is narrow"));
    EXPECT_GT(input->sizeThatFits(60).height(), input->sizeThatFits(800).height());
}

TEST_F(ComposerInputTest, AMinimumAboveTheMaximumYieldsTheMaximum) {
    ComposerInput::Configuration configuration;
    configuration.minimumHeight = 200;
    configuration.maximumHeight = 160;
    ComposerInput tall(QString(), configuration);
    EXPECT_EQ(tall.sizeThatFits(300).height(), 160);
}

TEST_F(ComposerInputTest, TextFromOutsideMovesTheCaretOnlyWhenItDiffers) {
    make();
    QTest::keyClicks(view(), QStringLiteral("hello"));
    QTextCursor cursor = view()->textCursor();
    cursor.setPosition(2);
    view()->setTextCursor(cursor);

    // Setting the text the editor already has leaves the document alone; a rewrite would move the
    // caret away from 2 and could drop the undo steps.
    input->setText(QStringLiteral("hello"));
    EXPECT_EQ(view()->textCursor().position(), 2);
    EXPECT_TRUE(view()->document()->isUndoAvailable());

    // Different text replaces the document and puts the caret at its end, here 13.
    input->setText(QStringLiteral("another draft"));
    EXPECT_EQ(view()->textCursor().position(), QStringLiteral("another draft").size());
}

TEST_F(ComposerInputTest, ClearingTheEditorForgetsOnlyItsOwnUndoHistory) {
    make();
    QTest::keyClicks(field, QStringLiteral("search words"));
    ASSERT_TRUE(field->isUndoAvailable());
    QTest::keyClicks(view(), QStringLiteral("sent text"));
    ASSERT_TRUE(view()->document()->isUndoAvailable());

    // Clearing from outside drops this document's undo steps, so Undo cannot restore the text. The
    // line edit keeps its own stack, and one undo there takes back all that was typed.
    input->setText(QString());
    EXPECT_FALSE(view()->document()->isUndoAvailable());
    QTest::keyClick(view(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(input->text(), QString());
    EXPECT_TRUE(field->isUndoAvailable());
    field->undo();
    EXPECT_EQ(field->text(), QString());
}

TEST_F(ComposerInputTest, TakesTheFocusOnAppearUnlessATextFieldHasIt) {
    auto* button = new QPushButton(QStringLiteral("Elsewhere"), &window);
    layout->addWidget(button);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    make(QString(), true, true, true);
    // The editor asks for the focus from the event loop, so the loop must run before the field can
    // be said to have kept it.
    QApplication::processEvents();
    EXPECT_EQ(window.focusWidget(), field);

    // The first editor is removed so that a single one competes with the button, which, unlike a
    // text field, gives up the focus.
    delete input;
    button->setFocus();
    make(QString(), true, true, true);
    EXPECT_EQ(window.focusWidget(), button) << "not before the editor is in its window";
    QApplication::processEvents();
    EXPECT_EQ(window.focusWidget(), view());
}

TEST_F(ComposerInputTest, ReportsItsFocus) {
    make();
    QList<bool> focus;
    QObject::connect(input, &ComposerInput::focusedChanged, [&](bool focused) { focus.append(focused); });
    // Focus events reach widgets in an active window, so activation comes before the first
    // `setFocus`.
    QApplication::setActiveWindow(&window);
    view()->setFocus();
    field->setFocus();
    EXPECT_EQ(focus, (QList<bool>{true, false}));
}

// `prefersText` answers true for a string that is neither blank nor, once trimmed, a single http
// or https address, in small or capital letters. A blank inside the address makes it text, as do
// the other schemes listed and a host without a scheme.
TEST(ComposerPasteTest, TellsTextFromAnAttachmentByItsString) {
    struct Row {
        std::optional<QString> string;
        bool text;
    };
    const Row rows[] = {
        {std::nullopt, false},
        {QStringLiteral(""), false},
        {QStringLiteral("  \n\t"), false},
        {QStringLiteral("hello world"), true},
        {QStringLiteral("a\nb"), true},
        {QStringLiteral("word"), true},
        {QStringLiteral("https://example.com/cat.png"), false},
        {QStringLiteral("HTTPS://EXAMPLE.COM/CAT.PNG"), false},
        {QStringLiteral("  http://example.com \n"), false},
        {QStringLiteral("https://example.com/a b"), true},
        {QStringLiteral("mailto:ada@example.com"), true},
        {QStringLiteral("file:///tmp/x"), true},
        {QStringLiteral("example.com"), true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ComposerPaste::prefersText(row.string), row.text)
            << row.string.value_or("(none)").toStdString();
    }
}

// A local file outweighs the text beside it, while a web URL does not, so a link copied with its
// title is pasted as text. Image data without text counts as an attachment.
TEST(ComposerPasteTest, FilesAreAttachmentsEvenWithTheirNamesAsText) {
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a report.pdf"))});
    files.setText(QStringLiteral("a report.pdf"));
    EXPECT_FALSE(ComposerPaste::prefersText(files));

    QMimeData link;
    link.setUrls({QUrl(QStringLiteral("https://example.com/page"))});
    link.setText(QStringLiteral("a page"));
    EXPECT_TRUE(ComposerPaste::prefersText(link));

    QMimeData image;
    image.setData(QStringLiteral("image/png"), QByteArray("png"));
    EXPECT_FALSE(ComposerPaste::prefersText(image));
}

TEST_F(ComposerInputTest, PastesTextAsTextAndOffersFilesAndImagesToTheHandler) {
    struct Row {
        const char* name;
        // A factory instead of ready data, because the clipboard owns and deletes what it is
        // given.
        std::function<QMimeData*()> data;
        bool handlerTakes;
        // How often the handler was asked, not how many files it was given.
        int offered;
        QString text;
    };
    // Data that prefers text bypasses the handler. The rest is offered once, and if the handler
    // declines, the text that came with it is inserted, so the file's name or the address is not
    // lost.
    const Row rows[] = {
        {"text with blanks",
         [] {
             auto* data = new QMimeData;
             data->setText(QStringLiteral("two words"));
             return data;
         },
         true, 0, QStringLiteral("two words")},
        {"rich text loses its formatting",
         [] {
             auto* data = new QMimeData;
             data->setData(QStringLiteral("text/markdown"), "**bold** words");
             data->setHtml(QStringLiteral("<b>bold</b> words"));
             data->setText(QStringLiteral("bold words"));
             return data;
         },
         true, 0, QStringLiteral("bold words")},
        {"files with their names", [this] { return fileData(QStringLiteral("notes.txt")); }, true, 1,
         QString()},
        {"files the handler declines", [this] { return fileData(QStringLiteral("notes.txt")); }, false, 1,
         QStringLiteral("notes.txt")},
        {"an image without text",
         [] {
             auto* data = new QMimeData;
             data->setData(QStringLiteral("image/png"), "png");
             return data;
         },
         true, 1, QString()},
        {"a lone web address the handler declines",
         [] {
             auto* data = new QMimeData;
             data->setText(QStringLiteral("https://example.com/cat.png"));
             return data;
         },
         false, 1, QStringLiteral("https://example.com/cat.png")},
    };
    make();
    for (const Row& row : rows) {
        input->setText(QString());
        pasted.clear();
        takePastes = row.handlerTakes;
        setClipboard(row.data());
        QTest::keyClick(view(), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(pasted.size(), row.offered) << row.name;
        EXPECT_EQ(input->text(), row.text) << row.name;
        // Bold left over from the HTML would show up in the exported markup as weight 700.
        EXPECT_FALSE(view()->document()->toHtml().contains(QStringLiteral("font-weight:700"))) << row.name;
    }
}

TEST_F(ComposerInputTest, WithoutAnAttachmentHandlerItIsAPlainTextView) {
    // With no callback an image cannot be pasted at all, and files come in as the text that names
    // them.
    make(QString(), false);
    auto* image = new QMimeData;
    image->setData(QStringLiteral("image/png"), "png");
    setClipboard(image);
    EXPECT_FALSE(view()->canPaste());
    auto* files = fileData(QStringLiteral("notes.txt"));
    setClipboard(files);
    view()->paste();
    EXPECT_EQ(input->text(), QStringLiteral("notes.txt"));

    make();
    setClipboard(fileData());
    EXPECT_TRUE(input->textView()->canPaste()) << "Paste is offered for files and images";
}

TEST_F(ComposerInputTest, TakesDraggedFilesOnlyWhileAttachmentsMayBeAdded) {
    make();
    // Drag events borrow the data, unlike the clipboard, so the test keeps ownership.
    std::unique_ptr<QMimeData> files(fileData());

    input->setCanDropAttachments(false);
    EXPECT_FALSE(dragOver(*files));

    input->setCanDropAttachments(true);
    EXPECT_TRUE(dragOver(*files));
    QDragLeaveEvent leave;
    QApplication::sendEvent(view()->viewport(), &leave);
    EXPECT_TRUE(dragOver(*files));
    EXPECT_TRUE(drop(*files));
    EXPECT_EQ(pasted, QList<qsizetype>{1});
    EXPECT_EQ(input->text(), QString());
    // False while drops are off, true on the first accepted drag, false on leaving, true on the
    // second drag and false on the drop.
    EXPECT_EQ(dragReports, (QList<bool>{false, true, false, true, false}));

    // Text is dragged in as text, without the handler.
    QMimeData words;
    words.setText(QStringLiteral("dragged words"));
    dragReports.clear();
    dragOver(words);
    drop(words);
    EXPECT_EQ(pasted.size(), 1);
    EXPECT_EQ(input->text(), QStringLiteral("dragged words"));
}

} // namespace
} // namespace tolm
