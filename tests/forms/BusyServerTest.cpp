// The question-base form on a Firebird server shared with another
// workstation that holds some of the form's rows.
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>
#include <cstdio>

#include "FormDefinitions.h"
#include "FormsFixture.h"
#include "SharedServer.h"

namespace {
const QString kBusy =
    QStringLiteral("Данные заняты другим рабочим местом; изменения не сохранены. Повторите сохранение позже.");
}

class BusyServerTest : public FormsFixture {
 protected:
  void OpenFromTemplate(const QString&) override {
    UseServer(SharedServer(), NewServerDatabaseName());
    Open();
  }
};

// Another workstation changes a pupil's weight and keeps its transaction
// open (as a seat would for a minute): the save waits with a busy cursor and
// a progress window, the window keeps answering, and within seconds the save
// gives up with the store's own sentence and nothing else.  Nothing of it is
// stored, the values stay on screen modified, and once the row is free the
// same save goes through.
TEST_F(BusyServerTest, SaveGivesUpOnARowHeldByAnotherSeatAndKeepsTheValues) {
  TDObject* cls = NewClass("1А", 3);
  TTALVEX_QBASE* view = NewView(MathDefinition, cls);
  for (int i = 0; i < 3; ++i) Cell(view, i, "w")->AssignValue(TFormValue::Number(20 + i));
  ASSERT_TRUE(view->TrySave());

  auto holder = Attach();
  holder->UpdateTransaction->StartTransaction();
  holder->Update->SetSQL(QString("UPDATE TB_INDICATORS SET INDVALUE=99 WHERE OBJ=%1 AND UPDATED='01.01.1900'")
                             .arg(view->RowObject(view->PupilRows()[1])->Id));
  holder->Update->ExecQuery();
  holder->Update->Close();

  Cell(view, 0, "w")->AssignValue(TFormValue::Number(44));
  Cell(view, 1, "w")->AssignValue(TFormValue::Number(45));
  Recorded.Recorder.Messages.clear();
  bool busyCursor = false, progressShown = false;
  QTimer watch;  // runs only while the window answers
  QObject::connect(&watch, &QTimer::timeout, [&] {
    busyCursor =
        busyCursor || (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* progress = qobject_cast<QProgressDialog*>(w);
          progress && progress->objectName() == "BusyWaitProgress" && progress->isVisible())
        progressShown = true;
  });
  watch.start(100);
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(view->TrySave());
  const qint64 waited = clock.elapsed();
  watch.stop();
  std::printf("the save gave up after %lld ms\n", static_cast<long long>(waited));
  EXPECT_LT(waited, 10000) << "the save gives up within its time budget";
  ASSERT_EQ(Recorded.Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorded.Recorder.Messages[0].Text, kBusy);
  EXPECT_TRUE(busyCursor);
  EXPECT_TRUE(progressShown);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Text(view, 0, "w"), "44");
  EXPECT_EQ(Text(view, 1, "w"), "45");
  EXPECT_TRUE(Cell(view, 0, "w")->IsModified());
  EXPECT_TRUE(Cell(view, 1, "w")->IsModified());
  EXPECT_TRUE(view->IsModified());
  EXPECT_EQ(Stored("ind_talvo_7.1.", view->RowObject(view->PupilRows()[0])), "20");

  holder->UpdateTransaction->Rollback();
  holder.reset();
  EXPECT_TRUE(view->TrySave());
  EXPECT_FALSE(view->IsModified());
  EXPECT_EQ(Stored("ind_talvo_7.1.", view->RowObject(view->PupilRows()[0])), "44");
  EXPECT_EQ(Stored("ind_talvo_7.1.", view->RowObject(view->PupilRows()[1])), "45");
}
