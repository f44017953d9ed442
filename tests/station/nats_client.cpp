// A small NATS client for the tests of several PCs, where the nats CLI is not
// installed: connects as a PC would (credentials file: "user:password" or a
// token on its first line) and does one thing, saying on stdout what the
// server answered.
//
//   nats_client [--creds FILE] URL connect
//   nats_client [--creds FILE] URL pub SUBJECT TEXT         plain publish
//   nats_client [--creds FILE] URL jspub SUBJECT ID TEXT    JetStream, with a message id
//   nats_client [--creds FILE] URL msgs STREAM              messages the stream holds
//   nats_client [--creds FILE] URL dump STREAM              each one: subject, a tab, data
//
// Exit status: 0 done, 1 refused or failed (the reason on stdout), 2 usage.
#include <nats/nats.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::atomic<bool> g_async_error{false};
char g_async_text[512];

void OnError(natsConnection*, natsSubscription*, natsStatus s, void*) {
  (void)std::snprintf(g_async_text, sizeof g_async_text, "%s", natsStatus_GetText(s));
  g_async_error = true;
}

int Refused(const std::string& what, natsConnection* nc, natsStatus s) {
  const char* text = nullptr;
  if (nc != nullptr) natsConnection_GetLastError(nc, &text);
  std::printf("refused: %s: %s%s%s\n", what.c_str(), natsStatus_GetText(s), text && *text ? ": " : "",
              text ? text : "");
  return 1;
}

int Usage() {
  (void)std::fprintf(stderr, "usage: nats_client [--creds FILE] URL connect|pub|jspub|msgs|dump ...\n");
  return 2;
}

int Run(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string creds;
  if (args.size() >= 2 && args[0] == "--creds") {
    creds = args[1];
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() < 2) return Usage();
  const std::string url = args[0], verb = args[1];

  natsOptions* opts = nullptr;
  natsOptions_Create(&opts);
  natsOptions_SetURL(opts, url.c_str());
  natsOptions_SetTimeout(opts, 3000);
  natsOptions_SetAllowReconnect(opts, false);
  natsOptions_SetErrorHandler(opts, OnError, nullptr);
  if (!creds.empty()) {
    std::ifstream in(creds);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    const size_t colon = line.find(':');
    if (colon == std::string::npos) {
      natsOptions_SetToken(opts, line.c_str());
    } else {
      natsOptions_SetUserInfo(opts, line.substr(0, colon).c_str(), line.substr(colon + 1).c_str());
    }
  }
  natsConnection* nc = nullptr;
  natsStatus s = natsConnection_Connect(&nc, opts);
  natsOptions_Destroy(opts);
  if (s != NATS_OK) return Refused("connect", nc, s);

  int status = 0;
  if (verb == "connect" && args.size() == 2) {
    std::printf("connected\n");
  } else if (verb == "pub" && args.size() == 4) {
    s = natsConnection_PublishString(nc, args[2].c_str(), args[3].c_str());
    if (s == NATS_OK) s = natsConnection_FlushTimeout(nc, 3000);
    // A refusal comes as an asynchronous error before the flush's answer, and
    // its handler runs on a thread of its own: give it a moment.
    for (int i = 0; i < 50 && s == NATS_OK && !g_async_error; ++i) nats_Sleep(10);
    if (s != NATS_OK) {
      status = Refused("publish", nc, s);
    } else if (g_async_error) {
      std::printf("refused: publish: %s\n", g_async_text);
      status = 1;
    } else {
      std::printf("published\n");
    }
  } else if (verb == "jspub" && args.size() == 5) {
    jsCtx* js = nullptr;
    jsErrCode jerr = static_cast<jsErrCode>(0);
    jsPubOptions po;
    jsPubOptions_Init(&po);
    po.MsgId = args[3].c_str();
    po.MaxWait = 3000;
    jsPubAck* ack = nullptr;
    s = natsConnection_JetStream(&js, nc, nullptr);
    if (s == NATS_OK) s = js_Publish(&ack, js, args[2].c_str(), args[4].data(), static_cast<int>(args[4].size()), &po, &jerr);
    if (s != NATS_OK) {
      status = Refused("JetStream publish", nc, s);
    } else {
      std::printf("stored %s %llu%s\n", ack->Stream, static_cast<unsigned long long>(ack->Sequence),
                  ack->Duplicate ? " duplicate" : "");
    }
    jsPubAck_Destroy(ack);
    jsCtx_Destroy(js);
  } else if ((verb == "msgs" || verb == "dump") && args.size() == 3) {
    jsCtx* js = nullptr;
    jsErrCode jerr = static_cast<jsErrCode>(0);
    jsStreamInfo* si = nullptr;
    s = natsConnection_JetStream(&js, nc, nullptr);
    if (s == NATS_OK) s = js_GetStreamInfo(&si, js, args[2].c_str(), nullptr, &jerr);
    if (s != NATS_OK) {
      status = Refused("stream info", nc, s);
    } else if (verb == "msgs") {
      std::printf("%llu\n", static_cast<unsigned long long>(si->State.Msgs));
    } else {
      for (uint64_t seq = si->State.FirstSeq; seq != 0 && seq <= si->State.LastSeq; ++seq) {
        natsMsg* m = nullptr;
        if (js_GetMsg(&m, js, args[2].c_str(), seq, nullptr, &jerr) != NATS_OK) continue;  // deleted
        std::printf("%s\t%.*s\n", natsMsg_GetSubject(m), natsMsg_GetDataLength(m), natsMsg_GetData(m));
        natsMsg_Destroy(m);
      }
    }
    jsStreamInfo_Destroy(si);
    jsCtx_Destroy(js);
  } else {
    status = Usage();
  }
  natsConnection_Destroy(nc);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const int status = Run(argc, argv);
  nats_Close();
  return status;
}
