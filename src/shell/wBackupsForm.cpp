/*
 * Lists the backups of the data folder's database in a two-column table, makes a new backup on
 * request and records which one the operator wants restored. The constructor asks BackupPlanOf
 * whether the database is local; only a local database gets a visible table and enabled action
 * buttons, and Refresh fills the table from ListBackups. Each row keeps the backup's file path in
 * its date cell. btRestoreClick reads that path from the current row, asks for confirmation,
 * stores it in ChosenRestore and accepts; the restore itself is left to whoever opened the dialog.
 */
#include "shell/wBackupsForm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/uDialogs.h"
#include "shell/uBackupCommands.h"
#include "store/uBackups.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kCaption = QStringLiteral("Резервные копии");

QString MadeText(const QDateTime& made) { return made.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")); }

// Sizes under 1 MB (1,048,576 bytes) are shown in KB, larger ones in MB, each with one decimal in
// the Russian locale: 512000 bytes gives "500,0 КБ" and 3145728 gives "3,0 МБ".
QString SizeText(qint64 bytes) {
  const QLocale russian(QLocale::Russian);
  if (bytes < qint64{1024} * 1024) return russian.toString(bytes / 1024.0, 'f', 1) + QStringLiteral(" КБ");
  return russian.toString(bytes / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" МБ");
}

QPushButton* NewButton(const char* name, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(name));
  return button;
}
}  // namespace

TBackupsForm::TBackupsForm(const QString& dataDir, QWidget* parent) : QDialog(parent), DataDir(dataDir) {
  setObjectName(QStringLiteral("BackupsForm"));
  setWindowTitle(kCaption);
  lbNote = new QLabel(this);
  lbNote->setObjectName(QStringLiteral("lbNote"));
  lbNote->setWordWrap(true);
  tvBackups = new QTableWidget(0, 2, this);
  tvBackups->setObjectName(QStringLiteral("tvBackups"));
  tvBackups->setHorizontalHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Размер")});
  tvBackups->setSelectionBehavior(QAbstractItemView::SelectRows);
  tvBackups->setSelectionMode(QAbstractItemView::SingleSelection);
  tvBackups->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvBackups->horizontalHeader()->setStretchLastSection(true);
  tvBackups->verticalHeader()->hide();
  btBackupNow = NewButton("btBackupNow", QStringLiteral("Сделать копию сейчас"), this);
  btRestore = NewButton("btRestore", QStringLiteral("Восстановить выбранную"), this);
  btClose = NewButton("btClose", QStringLiteral("Закрыть"), this);
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(btBackupNow);
  buttons->addWidget(btRestore);
  buttons->addStretch();
  buttons->addWidget(btClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lbNote);
  layout->addWidget(tvBackups, 1);
  layout->addLayout(buttons);
  resize(520, 360);

  connect(btBackupNow, &QPushButton::clicked, this, &TBackupsForm::btBackupNowClick);
  connect(btRestore, &QPushButton::clicked, this, &TBackupsForm::btRestoreClick);
  connect(btClose, &QPushButton::clicked, this, &QDialog::reject);

  const TBackupPlan plan = BackupPlanOf(DataDir);
  Local = plan.Local;
  // The limit is shown in whole megabytes by integer division, so 52428800 bytes shows as 50 and
  // anything under 1 MB shows as 0.
  lbNote->setText(Local ? u"Копии базы данных в папке "_s + BackupFolder(DataDir) + u". Хранятся последние "_s +
                              QString::number(plan.Keep) + u", всего не больше "_s +
                              QString::number(plan.MaxTotalBytes / (qint64{1024} * 1024)) + u" МБ."_s
                        : kServerKeepsBackups);
  tvBackups->setVisible(Local);
  btBackupNow->setEnabled(Local);
  btRestore->setEnabled(Local);
  Refresh();
}

void TBackupsForm::Refresh() {
  // Rows are cleared before the local test, so for a database on a server the table ends up empty
  // as well as hidden.
  tvBackups->setRowCount(0);
  if (!Local) return;
  for (const TBackupFile& file : ListBackups(DataDir)) {
    const int row = tvBackups->rowCount();
    tvBackups->insertRow(row);
    auto* made = new QTableWidgetItem(MadeText(file.Made));
    // The file path is stored in the date cell's user data, and btRestoreClick reads it back from
    // column 0 of the current row.
    made->setData(Qt::UserRole, file.Path);
    tvBackups->setItem(row, 0, made);
    tvBackups->setItem(row, 1, new QTableWidgetItem(SizeText(file.Size)));
  }
  tvBackups->resizeColumnToContents(0);
  tvBackups->resizeRowsToContents();
  // The first listed backup is preselected, so Restore works without a click in the list.
  if (tvBackups->rowCount() > 0) tvBackups->selectRow(0);
}

void TBackupsForm::btBackupNowClick() {
  const TBackupOutcome outcome = BackupIntoFolder(DataDir);
  // The list is refreshed whatever the outcome and before the message, so a newly made file is
  // already listed while the operator reads the message.
  Refresh();
  Dialogs().Message(outcome.Text, kCaption, TMsgButtons::Ok, outcome.Done ? TMsgKind::Information : TMsgKind::Error);
}

void TBackupsForm::btRestoreClick() {
  const QTableWidgetItem* chosen = tvBackups->item(tvBackups->currentRow(), 0);
  // With no current row, currentRow() is -1 and item() returns null; that is the case this warning
  // handles.
  if (!chosen) {
    Dialogs().Message(QStringLiteral("Выберите резервную копию в списке."), kCaption, TMsgButtons::Ok,
                      TMsgKind::Warning);
    return;
  }
  const QString question = u"Восстановить базу данных из резервной копии от "_s + chosen->text() +
                           u"?\nПрограмма закроется, восстановит базу данных и сообщит, что сделано; текущий файл "
                           "базы данных будет сохранён рядом с пометкой даты и окончанием .old."_s;
  if (Dialogs().Message(question, kCaption, TMsgButtons::YesNo, TMsgKind::Question) != TMsgResult::Yes) return;
  // Only the path is kept and the dialog is accepted; nothing is restored while the database is
  // still open.
  ChosenRestore = chosen->data(Qt::UserRole).toString();
  accept();
}
