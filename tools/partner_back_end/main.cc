// The partner back end as a program of its own: prints its address, a partner code and the app
// secret for that address, then every request it receives, until it is interrupted or
// terminated.
#include <pthread.h>
#include <signal.h>

#include <iostream>
#include <string>

#include "partner_back_end/app_secret.h"
#include "partner_back_end/partner_back_end.h"

int main(int argc, char** argv) {
  int port = 0;
  std::string partnerCode = "DEMO-PARTNER";
  std::string deferredLink;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string option = argv[i];
    if (option == "--port") {
      port = std::stoi(argv[i + 1]);
    } else if (option == "--partner-code") {
      partnerCode = argv[i + 1];
    } else if (option == "--deferred-link") {
      deferredLink = argv[i + 1];
    } else {
      std::cerr << "usage: " << argv[0]
                << " [--port N] [--partner-code CODE] [--deferred-link URL]\n";
      return 2;
    }
  }

  // The signals that end the program are taken by sigwait below, on this thread only.
  sigset_t endings;
  sigemptyset(&endings);
  sigaddset(&endings, SIGINT);
  sigaddset(&endings, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &endings, nullptr);

  corvane::tools::PartnerBackEnd backEnd(std::cout, port);
  if (!backEnd.running()) {
    std::cerr << "the back end could not listen on 127.0.0.1:" << port << "\n";
    return 1;
  }
  backEnd.setDeferredDeepLink(deferredLink);
  std::cout << "back end: listening on " << backEnd.baseUrl() << "\n"
            << "back end: partner code " << partnerCode << "\n"
            << "back end: app secret "
            << corvane::tools::makeAppSecret(backEnd.baseUrl(), partnerCode) << std::endl;

  int ending = 0;
  sigwait(&endings, &ending);
  return 0;
}
