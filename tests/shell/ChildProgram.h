#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <csignal>
#include <vector>

#include "TestSupport.h"

extern char** environ;

// A program started with its output going to a file; killed at the end of the
// test if it is still there.
class TChild {
 public:
  TChild(const QStringList& arguments, const QString& outputFile) : Output(outputFile) {
    qputenv("QT_QPA_PLATFORM", "offscreen");  // inherited: no display needed
    std::vector<QByteArray> bytes;
    for (const QString& a : arguments) bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes) argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray out = outputFile.toLocal8Bit();
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&Pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~TChild() {
    if (Pid > 0 && !Reaped) {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
  }

  bool Started() const { return Pid > 0; }
  // Waits until the output holds the line; false when the program ended or
  // the time ran out first.
  bool WaitForLine(const QByteArray& line, int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
      if (ReadFileBytes(Output).split('\n').contains(line)) return true;
      if (Ended(0)) return false;
      QThread::msleep(20);
    }
    return false;
  }
  void Signal(int number) { kill(Pid, number); }
  // True when the program ended within the time; its wait status is kept.
  bool Ended(int ms) {
    QElapsedTimer timer;
    timer.start();
    do {
      if (Reaped) return true;
      if (waitpid(Pid, &Status, WNOHANG) == Pid) return Reaped = true;
      QThread::msleep(10);
    } while (timer.elapsed() < ms);
    return false;
  }
  int Status = 0;
  QByteArray OutputText() const { return ReadFileBytes(Output); }

 private:
  QString Output;
  pid_t Pid = -1;
  bool Reaped = false;
};
