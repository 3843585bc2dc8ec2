// ACH Quorvelle's desktop host. The command line is ignored.
#include "embedded.hpp"
#include "run_app.hpp"

int main() {
  return achq::run_app(achq::embedded_page(), achq::embedded_icons());
}
