// Writes one backup of a local database, as the program does:
//   talvex_store_backup DATABASE TARGET
#include <cstdio>

#include "store/uBackups.h"
#include "store/uDBService.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  try {
    WriteBackup(QString::fromLocal8Bit(argv[1]), {"USER_NAME=SYSDBA", "PASSWORD=pinewoods", "lc_ctype=WIN1251"},
                QString::fromLocal8Bit(argv[2]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    EndProcessAfterService(1);
  }
  EndProcessAfterService(0);
}
