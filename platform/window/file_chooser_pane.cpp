/*
 * Embeds Qt's own file dialog in a host window as a child widget and reports through callbacks.
 * The constructor sets up filters, folder and file name, then connects the signals and shows the
 * dialog. Paths are turned from Windows to Linux form on the way in and back on the way out. If
 * the host has no client widget, no dialog is made and SelectFile does nothing.
 */
#include "platform/window/file_chooser_pane.h"

#include <QFileDialog>
#include <QPointer>
#include <QStringList>

#include "platform/paths.h"
#include "platform/text_codec.h"
#include "platform/window/window.h"

namespace platform {

namespace {

QString ToQt(const std::string& text) { return QString::fromStdString(Cp1252ToUtf8(text)); }

}  // namespace

struct FileChooserPane::Impl {
  // The QPointer goes null by itself when the parent widget deletes the dialog first, so the
  // destructor does not delete it twice.
  QPointer<QFileDialog> dialog;
};

FileChooserPane::FileChooserPane(TWindow& host, const TRect& where, const FileDialogRequest& request,
                                 Selected selected, Ended ended)
    : impl_(std::make_unique<Impl>()) {
  QWidget* parent = host.ClientWidget();
  if (!parent) return;
  auto* dialog = new QFileDialog(parent);
  impl_->dialog = dialog;
  // A QDialog is a window of its own by default; the plain widget flag makes it a child inside the
  // host.
  dialog->setWindowFlags(Qt::Widget);
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  dialog->setOption(QFileDialog::HideNameFilterDetails, true);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode((request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  QStringList filters;
  for (const auto& [desc, patterns] : request.filters) {
    QString p = ToQt(patterns);
    // Qt wants the patterns in brackets with spaces between them: "*.bmp;*.pcx" becomes "(*.bmp
    // *.pcx)".
    p.replace(';', ' ');
    filters << ToQt(desc) + " (" + p + ")";
  }
  if (!filters.isEmpty()) {
    dialog->setNameFilters(filters);
    // filterIndex counts from 1, so 2 picks filters[1]; 0 or a number past the end picks the first
    // filter.
    const int i = request.filterIndex >= 1 && request.filterIndex <= filters.size() ? request.filterIndex - 1 : 0;
    dialog->selectNameFilter(filters[i]);
  }
  std::string name = request.fileName;
  if (const auto slash = name.find_last_of('\\'); slash != std::string::npos) {
    dialog->setDirectory(QString::fromStdString(ToLinuxPath(name.substr(0, slash))));
    name = name.substr(slash + 1);
  }
  if (!name.empty()) dialog->selectFile(ToQt(name));
  dialog->setGeometry(where.left, where.top, where.Width(), where.Height());
  QObject::connect(dialog, &QFileDialog::currentChanged, [this, selected](const QString& path) {
    current_ = path.isEmpty() ? std::string() : ToWindowsPath(path.toStdString());
    if (selected) selected(current_);
  });
  QObject::connect(dialog, &QFileDialog::finished, [dialog, ended](int result) {
    const QStringList files = dialog->selectedFiles();
    const bool chosen = result == QDialog::Accepted && !files.isEmpty();
    if (ended) ended(chosen, chosen ? ToWindowsPath(files.first().toStdString()) : std::string());
  });
  dialog->show();
}

// The dialog goes before the members do, since its signal handler writes to current_ through this.
FileChooserPane::~FileChooserPane() { delete impl_->dialog.data(); }

void FileChooserPane::SelectFile(const std::string& path) {
  if (!impl_->dialog) return;
  const std::string linuxPath = ToLinuxPath(path);
  impl_->dialog->selectFile(QString::fromStdString(linuxPath));
  // The list answers once its folder is read; the selection counts now.
  emit impl_->dialog->currentChanged(QString::fromStdString(linuxPath));
}

}  // namespace platform
