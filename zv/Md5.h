#pragma once

#include <cstddef>
#include <string>

struct evp_md_ctx_st;

// MD5 through OpenSSL's libcrypto, which libyara loads anyway, so the engine needs no Qt for it.
class Md5
{
public:
    Md5();
    ~Md5();
    Md5(const Md5&) = delete;
    Md5& operator=(const Md5&) = delete;

    void add(const void* data, size_t size);
    // The digest in lower-case hex; call once.
    std::string hex();

    static std::string hexOf(const std::string& bytes);

private:
    evp_md_ctx_st* m_ctx;
};
