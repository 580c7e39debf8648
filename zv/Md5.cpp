#include "Md5.h"

#include <openssl/evp.h>
#include <stdexcept>

Md5::Md5() : m_ctx(EVP_MD_CTX_new())
{
    if (!m_ctx || EVP_DigestInit_ex(m_ctx, EVP_md5(), nullptr) != 1) {
        EVP_MD_CTX_free(m_ctx);
        throw std::runtime_error("MD5 is not available");
    }
}

Md5::~Md5()
{
    EVP_MD_CTX_free(m_ctx);
}

void Md5::add(const void* data, size_t size)
{
    EVP_DigestUpdate(m_ctx, data, size);
}

std::string Md5::hex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(m_ctx, digest, &size) != 1)
        throw std::runtime_error("MD5 failed");
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 0xF];
    }
    return text;
}

std::string Md5::hexOf(const std::string& bytes)
{
    Md5 md5;
    md5.add(bytes.data(), bytes.size());
    return md5.hex();
}
