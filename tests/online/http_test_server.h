// Test helper: the HTTP test server (http_test_server.py) on 127.0.0.1.
//
// One server per test process, started on first use and ended when its
// standard input closes, which happens also when the test process dies.
#ifndef GROVIX_TESTS_ONLINE_HTTP_TEST_SERVER_H
#define GROVIX_TESTS_ONLINE_HTTP_TEST_SERVER_H

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

struct http_test_server {
    pid_t pid = -1;
    pid_t owner = -1; // a forked test child that exits must not end the server
    int input = -1;
    int port = 0;

    static http_test_server &get()
    {
        static http_test_server server;
        if (server.pid < 0)
            server.start();
        return server;
    }

    // "127.0.0.1:port"
    std::string host() const { return "127.0.0.1:" + std::to_string(port); }
    std::string url(const std::string &path) const { return "http://" + host() + path; }

    void start()
    {
        int to_child[2], from_child[2];
        if (pipe(to_child) != 0 || pipe(from_child) != 0)
            return;
        owner = getpid();
        pid = fork();
        if (pid == 0) {
            dup2(to_child[0], 0);
            dup2(from_child[1], 1);
            close(to_child[1]);
            close(from_child[0]);
            execlp("python3", "python3", GROVIX_SOURCE_DIR "/tests/online/http_test_server.py",
                   (char *)NULL);
            _exit(127);
        }
        close(to_child[0]);
        close(from_child[1]);
        input = to_child[1];
        FILE *out = fdopen(from_child[0], "r");
        if (!out || fscanf(out, "%d", &port) != 1)
            port = 0;
        if (out)
            fclose(out);
    }

    ~http_test_server()
    {
        if (pid > 0 && getpid() == owner) {
            close(input);
            kill(pid, SIGTERM);
            waitpid(pid, NULL, 0);
        }
    }
};

#endif
