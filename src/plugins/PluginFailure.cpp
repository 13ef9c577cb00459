/*
 * Gives each failure code the Russian text shown to the user, or an empty string for `none`.
 */
#include "plugins/PluginFailure.h"

#include "core/Text.h"

namespace corvane
{

juce::String describe (PluginFailure failure)
{
    switch (failure)
    {
        case PluginFailure::none: return {};
        case PluginFailure::hostEnded: return utf8 ("Процесс плагина завершился. Перезапустите плагин.");
        case PluginFailure::notResponding: return utf8 ("Плагин не отвечает. Перезапустите плагин.");
        case PluginFailure::exchangeError: return utf8 ("Ошибка обмена с плагином. Источник заглушён.");
        case PluginFailure::latencyInvalid:
            return utf8 ("Задержка плагина изменилась или недопустима. Перезапустите плагин.");
        case PluginFailure::signalInvalid: return utf8 ("Плагин вернул некорректный сигнал. Источник заглушён.");
        // Breaks so that it shares the final return with any value outside the enumeration;
        // without a default case, compilers can warn about an enumerator left out.
        case PluginFailure::hostNotStarted: break;
    }

    return utf8 ("Не удалось запустить хост плагина.");
}

} // namespace corvane
