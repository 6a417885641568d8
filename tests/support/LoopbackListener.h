#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

// A listening socket on 127.0.0.1, at a port the system chooses, for the servers that tests and benchmarks
// run on a thread of their own, away from the event loop they measure.
struct LoopbackListener
{
    int descriptor = -1;
    quint16 port = 0;

    static LoopbackListener open()
    {
        LoopbackListener listener;
        listener.descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener.descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(listener.descriptor, 8);
        socklen_t length = sizeof address;
        ::getsockname(listener.descriptor, reinterpret_cast<sockaddr *>(&address), &length);
        listener.port = ntohs(address.sin_port);
        return listener;
    }
};
