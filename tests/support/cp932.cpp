/*
 * Converts UTF-8 text to code page 932 with a single iconv call. An empty result means the
 * converter could not be opened or the text could not be converted.
 */
#include "cp932.h"

#include <iconv.h>

std::string cp932(const std::string& utf8)
{
    iconv_t converter = iconv_open("CP932", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return "";
    std::string in = utf8;
    std::string out(utf8.size(), '\0');  // code page 932 is never longer than UTF-8
    char* inBytes = in.data();
    char* outBytes = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    size_t converted = iconv(converter, &inBytes, &inLeft, &outBytes, &outLeft);
    iconv_close(converter);
    if (converted == static_cast<size_t>(-1))
        return "";
    // outLeft is the unused tail of the output buffer, which is cut off here.
    out.resize(out.size() - outLeft);
    return out;
}
