#include "run.h"

int main() {
  tz::run();
  return 0;
}
