/*
 * Builds a file dialog that runs on its own after chooseFiles returns and hands the selected
 * addresses to the callback when accepted. Cancelling closes it without calling back. Its name
 * filter is assembled from the MIME database's patterns for the supported types.
 */
#include "TolmMac/UI/Chat/DesktopAttachmentChooser.h"

#include "TolmMac/Chat/ChatAttachmentPreparation.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMimeDatabase>

namespace tolm {

QString DesktopAttachmentChooser::nameFilter() {
    const QMimeDatabase types;
    QStringList patterns;
    for (const QString& name : ChatAttachmentPreparation::supportedTypes()) {
        for (const QString& pattern : types.mimeTypeForName(name).globPatterns()) {
            // Types can share a pattern, so each is added once, in the order first met.
            if (!patterns.contains(pattern)) {
                patterns.append(pattern);
            }
        }
    }
    if (!patterns.contains(QStringLiteral("*.md"))) {
        patterns.append(QStringLiteral("*.md"));
    }
    return QStringLiteral("Images, PDFs and text (%1)").arg(patterns.join(QLatin1Char(' ')));
}

void DesktopAttachmentChooser::chooseFiles(QWidget* parent, Chosen chosen) {
    auto* dialog = new QFileDialog(parent != nullptr ? parent->window() : nullptr, title);
    // No pointer to the dialog is kept, so it has to delete itself on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, acceptLabel);
    dialog->setNameFilter(nameFilter());
    dialog->setWindowModality(Qt::NonModal);
    // The note needs Qt's own dialog, whose widgets lie in a grid; this is why the native one is
    // turned off above. With any other layout the note is left out.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        auto* note = new QLabel(message);
        note->setObjectName(QStringLiteral("attachmentChooser.message"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        // Rows count from zero, so rowCount is the index of a new row below the last one.
        grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    }
    QObject::connect(dialog, &QFileDialog::accepted, dialog,
                     [dialog, chosen = std::move(chosen)] { chosen(dialog->selectedUrls()); });
    dialog->show();
}

} // namespace tolm
