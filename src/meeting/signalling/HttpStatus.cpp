/*
 * Turns a request's status into the Russian sentence shown to the user, by range for server errors
 * and by exact value below them.
 */
#include "meeting/signalling/HttpStatus.h"

#include "core/Text.h"

namespace corvane
{
juce::String meetingStatusMessage (int status)
{
    // Tested first, so that 500, 502 and 503 all get this text.
    if (status >= HttpStatus::serverError)
        return utf8 ("Ошибка сервера встречи. Повторите подключение позже.");

    switch (status)
    {
        case HttpStatus::none:
            return utf8 ("Ответ сервера не получен. Проверьте интернет и адрес сервера; "
                         "возможны тайм-аут, ошибка DNS или HTTPS-сертификата.");
        case HttpStatus::unauthorised:
        case HttpStatus::forbidden:
            return utf8 ("Сервер отклонил доступ к встрече. Получите новое приглашение у организатора.");
        case HttpStatus::notFound:
            return utf8 ("Встреча недоступна или завершена. Получите новое приглашение у организатора.");
        case HttpStatus::meetingFull: return utf8 ("Во встрече уже восемь участников. Дождитесь свободного места.");
        case HttpStatus::tooManyRequests:
            return utf8 ("Слишком много запросов. Подождите немного и повторите подключение.");
        // Takes 400 and whatever else has no case, even 200, so a caller must rule out success
        // first.
        default: return utf8 ("Сервер отклонил запрос. Обновите Corvane и получите новое приглашение.");
    }
}
} // namespace corvane
