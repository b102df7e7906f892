<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>DistortionTexts</name>
    <message>
        <source>%1 дБ</source>
        <translation>%1 dB</translation>
    </message>
    <message>
        <source>%1 % · %2</source>
        <translation>%1 % · %2</translation>
    </message>
    <message>
        <source>КНИ (THD)</source>
        <translation>THD</translation>
    </message>
    <message>
        <source>КНИ+Ш (THD+N)</source>
        <translation>THD+N</translation>
    </message>
    <message>
        <source>С/Ш (SNR)</source>
        <translation>SNR</translation>
    </message>
    <message>
        <source>SINAD</source>
        <translation>SINAD</translation>
    </message>
</context>
<context>
    <name>scope::AboutBox</name>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Осцилограф %1
Двухканальный осциллограф для звуковой карты.
Лицензия MIT.

Построен на библиотеках:
Qt %2 — LGPL 3.0
%3 — MIT
libpulse %4 — LGPL 2.1 или более поздняя
%5 — LGPL 2.1 или более поздняя
kissfft — BSD (3 пункта)
Boost.Lockfree %6 — Boost Software License 1.0</source>
        <translation>Oscilloscope %1
A two-channel oscilloscope for the sound card.
MIT licence.

Built on the libraries:
Qt %2 — LGPL 3.0
%3 — MIT
libpulse %4 — LGPL 2.1 or later
%5 — LGPL 2.1 or later
kissfft — BSD (3-clause)
Boost.Lockfree %6 — Boost Software License 1.0</translation>
    </message>
</context>
<context>
    <name>scope::AnalysisWindow</name>
    <message>
        <source>Анализ</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>Спектр</source>
        <translation>Spectrum</translation>
    </message>
    <message>
        <source>XY (Л → X, П → Y)</source>
        <translation>XY (L → X, R → Y)</translation>
    </message>
    <message>
        <source>Левый</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Правый</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Уровни: в единицах отсчёта · в % полной шкалы (32768) · в dBFS</source>
        <translation>Levels: in sample units · in % of full scale (32768) · in dBFS</translation>
    </message>
    <message>
        <source>Точек:</source>
        <translation>Points:</translation>
    </message>
    <message>
        <source>Окно:</source>
        <translation>Window:</translation>
    </message>
    <message>
        <source>Ханна</source>
        <translation>Hann</translation>
    </message>
    <message>
        <source>Прямоугольное</source>
        <translation>Rectangular</translation>
    </message>
    <message>
        <source>С плоской вершиной</source>
        <translation>Flat top</translation>
    </message>
    <message>
        <source>Усреднение</source>
        <translation>Averaging</translation>
    </message>
    <message>
        <source>Лог. частота</source>
        <translation>Log frequency</translation>
    </message>
    <message>
        <source>Пик: левый %1; правый %2</source>
        <translation>Peak: left %1; right %2</translation>
    </message>
    <message>
        <source>Захват остановлен: последний живой сигнал, %1 Гц. Показания и XY: последняя развёртка (пар: %2); спектр: последние пары (%3).</source>
        <translation>Capture stopped: the last live signal, %1 Hz. Readings and XY: the last sweep (pairs: %2); spectrum: the latest pairs (%3).</translation>
    </message>
    <message>
        <source>Живой сигнал, %1 Гц. Показания и XY: последняя развёртка (пар: %2); спектр: последние пары (%3).</source>
        <translation>Live signal, %1 Hz. Readings and XY: the last sweep (pairs: %2); spectrum: the latest pairs (%3).</translation>
    </message>
    <message>
        <source>Просмотр записи, %1 Гц: пары %2–%3 (пар: %4).</source>
        <translation>Recording review, %1 Hz: pairs %2–%3 (pairs: %4).</translation>
    </message>
    <message>
        <source>Нет данных: запустите захват или просмотр записи.</source>
        <translation>No data: start a capture or a review of the recording.</translation>
    </message>
    <message>
        <source>Искажения синуса: основной тон найден по спектру, гармоники 2–10 ниже половины частоты дискретизации; SINAD — основной тон против всего остального</source>
        <translation>Distortion of a sine: the fundamental found from the spectrum, harmonics 2–10 below half the sampling rate; SINAD: the fundamental against everything else</translation>
    </message>
    <message>
        <source>Искажения</source>
        <translation>Distortion</translation>
    </message>
</context>
<context>
    <name>scope::AudioFile</name>
    <message>
        <source>файла нет</source>
        <translation>there is no such file</translation>
    </message>
    <message>
        <source>файла нет: одна из папок на пути к нему не папка</source>
        <translation>there is no such file: one of the folders on its path is not a folder</translation>
    </message>
    <message>
        <source>ссылки на пути к файлу замкнуты в круг и ни к какому файлу не ведут</source>
        <translation>the links on the path to the file form a loop and lead to no file</translation>
    </message>
    <message>
        <source>путь к файлу или имя в нём длиннее, чем допускает система</source>
        <translation>the path to the file, or a name in it, is longer than the system allows</translation>
    </message>
    <message>
        <source>нет права читать файл или открыть папку на пути к нему</source>
        <translation>no permission to read the file or to open a folder on its path</translation>
    </message>
    <message>
        <source>файл не открывается (%1)</source>
        <translation>the file does not open (%1)</translation>
    </message>
    <message>
        <source>это папка, а не файл</source>
        <translation>this is a folder, not a file</translation>
    </message>
    <message>
        <source>это именованный канал, а не файл; открываются только обычные файлы</source>
        <translation>this is a named pipe, not a file; only regular files are opened</translation>
    </message>
    <message>
        <source>это устройство, а не файл; открываются только обычные файлы</source>
        <translation>this is a device, not a file; only regular files are opened</translation>
    </message>
    <message>
        <source>это не обычный файл; открываются только обычные файлы</source>
        <translation>this is not a regular file; only regular files are opened</translation>
    </message>
    <message>
        <source>&quot;-&quot; не читается как стандартный ввод: укажите имя файла</source>
        <translation>&quot;-&quot; is not read as standard input: give the name of a file</translation>
    </message>
    <message>
        <source>файл пуст</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>в файле %1; открываются файлы с одним или двумя каналами</source>
        <translation>the file has %1; files with one or two channels are opened</translation>
    </message>
    <message numerus="yes">
        <source>%n каналов</source>
        <translation>
            <numerusform>%n channel</numerusform>
            <numerusform>%n channels</numerusform>
        </translation>
    </message>
    <message>
        <source>в файле не указана частота дискретизации</source>
        <translation>the file does not give its sampling rate</translation>
    </message>
    <message>
        <source>файл обрезан: в нём нет ни одной пары значений из %1, указанных в его заголовке %2</source>
        <translation>the file is cut short: it holds none of the %1 pairs of values its header gives %2</translation>
    </message>
    <message>
        <source>в файле нет ни одной пары значений</source>
        <translation>the file holds no pair of values</translation>
    </message>
    <message>
        <source>это не звуковой файл или его формат не поддерживается %1</source>
        <translation>this is not an audio file, or its format is not supported %1</translation>
    </message>
    <message>
        <source>данные не записаны %1</source>
        <translation>the data were not written %1</translation>
    </message>
    <message>
        <source>файл WAV не начат %1</source>
        <translation>the WAV file was not begun %1</translation>
    </message>
    <message>
        <source>файл WAV не закончен (libsndfile: %1)</source>
        <translation>the WAV file was not finished (libsndfile: %1)</translation>
    </message>
</context>
<context>
    <name>scope::ControlPanel</name>
    <message>
        <source>Пуск</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Частота дискретизации</source>
        <translation>Sampling rate</translation>
    </message>
    <message>
        <source>Длина выборки</source>
        <translation>Sweep length</translation>
    </message>
    <message>
        <source>Вывод на экран</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>Левый</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Правый</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Синхронизация    -      +   Выкл</source>
        <translation>Sync
-      +   Off</translation>
    </message>
    <message>
        <source>Просмотр записи</source>
        <translation>Review</translation>
    </message>
    <message>
        <source>Всё</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Запись сигнала</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>К ус.</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>Звук прервался</source>
        <translation>Sound interrupted</translation>
    </message>
    <message>
        <source>Вход «%1» больше не даёт звука. %2
Захват остановлен; записанный сигнал сохранён.

Код ошибки: %3</source>
        <translation>The input “%1” gives no more sound. %2
Capture stopped; the recorded signal is kept.

Error code: %3</translation>
    </message>
    <message>
        <source>Нет сигнала</source>
        <translation>No signal</translation>
    </message>
    <message>
        <source>Вход «%1» не дал ни одного отсчёта за %2 с после пуска на частоте %3 Гц. Захват остановлен.
Проверьте, что вход включён и работает на этой частоте, или выберите другую частоту.</source>
        <translation>The input “%1” gave no sample in %2 s after the start at %3 Hz. Capture stopped.
Check that the input is on and works at this rate, or choose another rate.</translation>
    </message>
    <message>
        <source>по умолчанию</source>
        <translation>default</translation>
    </message>
    <message>
        <source>Звуковой сервер не отвечает</source>
        <translation>The sound server does not answer</translation>
    </message>
    <message>
        <source>Звуковой сервер не остановил захват за %1 с. Программа больше не ждёт его; новый пуск начнётся, когда сервер снова ответит.</source>
        <translation>The sound server did not stop the capture in %1 s. The program no longer waits for it; a new start begins when the server answers again.</translation>
    </message>
    <message>
        <source>потеряно пар отсчётов: %1%2 (%3 с при %4 Гц)</source>
        <translation>sample pairs lost: %1%2 (%3 s at %4 Hz)</translation>
    </message>
    <message>
        <source>не менее </source>
        <translation>at least </translation>
    </message>
    <message>
        <source>Компьютер не успевает обрабатывать сигнал</source>
        <translation>The computer cannot keep up with the signal</translation>
    </message>
    <message>
        <source>Звуковой сервер потерял или задержал часть сигнала</source>
        <translation>The sound server lost or held back part of the signal</translation>
    </message>
    <message>
        <source>Потеря отсчётов</source>
        <translation>Samples lost</translation>
    </message>
    <message>
        <source>%1: %2. Запись остановлена; записанное до потери сохранено.</source>
        <translation>%1: %2. Recording stopped; what was recorded before the loss is kept.</translation>
    </message>
</context>
<context>
    <name>scope::ExportFileWriter</name>
    <message>
        <source>На диске не осталось места.</source>
        <translation>There is no space left on the disk.</translation>
    </message>
    <message>
        <source>Папка %1 находится на диске, открытом только для чтения.</source>
        <translation>The folder %1 is on a disk mounted read-only.</translation>
    </message>
    <message>
        <source>Нет права на запись в папку %1.</source>
        <translation>No permission to write to the folder %1.</translation>
    </message>
    <message>
        <source>Это папка, а не файл.</source>
        <translation>It is a folder, not a file.</translation>
    </message>
    <message>
        <source>Это именованный канал, а не файл; записываются только обычные файлы.</source>
        <translation>It is a named pipe, not a file; only regular files are written.</translation>
    </message>
    <message>
        <source>Это устройство, а не файл; записываются только обычные файлы.</source>
        <translation>It is a device, not a file; only regular files are written.</translation>
    </message>
    <message>
        <source>Это не обычный файл; записываются только обычные файлы.</source>
        <translation>It is not a regular file; only regular files are written.</translation>
    </message>
    <message>
        <source>Папки %1 нет.</source>
        <translation>The folder %1 does not exist.</translation>
    </message>
    <message>
        <source>Файл не открыт для записи.</source>
        <translation>The file is not open for writing.</translation>
    </message>
</context>
<context>
    <name>scope::ExportLocation</name>
    <message>
        <source>Папка документов пользователя не известна.</source>
        <translation>The user&apos;s documents folder is not known.</translation>
    </message>
    <message>
        <source>Не удалось создать папку %1.
%2</source>
        <translation>The folder %1 could not be created.
%2</translation>
    </message>
</context>
<context>
    <name>scope::GeneratorExtras</name>
    <message>
        <source>Генератор</source>
        <translation>Generator</translation>
    </message>
</context>
<context>
    <name>scope::GeneratorWindow</name>
    <message>
        <source> Гц</source>
        <translation> Hz</translation>
    </message>
    <message>
        <source>Генератор</source>
        <translation>Generator</translation>
    </message>
    <message>
        <source>Левый канал</source>
        <translation>Left channel</translation>
    </message>
    <message>
        <source>Правый канал</source>
        <translation>Right channel</translation>
    </message>
    <message>
        <source>как левый</source>
        <translation>as the left</translation>
    </message>
    <message>
        <source>°</source>
        <translation>°</translation>
    </message>
    <message>
        <source>Фаза относительно левого:</source>
        <translation>Phase to the left:</translation>
    </message>
    <message>
        <source>По умолчанию</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Выход:</source>
        <translation>Output:</translation>
    </message>
    <message>
        <source>как у захвата</source>
        <translation>as the capture</translation>
    </message>
    <message>
        <source>своя:</source>
        <translation>own:</translation>
    </message>
    <message>
        <source>Частота дискретизации:</source>
        <translation>Sampling rate:</translation>
    </message>
    <message>
        <source>Пуск</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Остановлен</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <source>Выключен</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>Синус</source>
        <translation>Sine</translation>
    </message>
    <message>
        <source>Меандр</source>
        <translation>Square</translation>
    </message>
    <message>
        <source>Треугольник</source>
        <translation>Triangle</translation>
    </message>
    <message>
        <source>Пила</source>
        <translation>Sawtooth</translation>
    </message>
    <message>
        <source>Белый шум</source>
        <translation>White noise</translation>
    </message>
    <message>
        <source>Розовый шум</source>
        <translation>Pink noise</translation>
    </message>
    <message>
        <source>Постоянное напряжение</source>
        <translation>DC</translation>
    </message>
    <message>
        <source>Качание частоты</source>
        <translation>Log sweep</translation>
    </message>
    <message>
        <source>Сигнал:</source>
        <translation>Signal:</translation>
    </message>
    <message>
        <source>Частота:</source>
        <translation>Frequency:</translation>
    </message>
    <message>
        <source> с</source>
        <translation> s</translation>
    </message>
    <message>
        <source>повторять</source>
        <translation>repeat</translation>
    </message>
    <message>
        <source>От:</source>
        <translation>From:</translation>
    </message>
    <message>
        <source>До:</source>
        <translation>To:</translation>
    </message>
    <message>
        <source>Длительность:</source>
        <translation>Duration:</translation>
    </message>
    <message>
        <source>дБ ПШ</source>
        <translation>dBFS</translation>
    </message>
    <message>
        <source>% ПШ</source>
        <translation>% FS</translation>
    </message>
    <message>
        <source>Уровень:</source>
        <translation>Level:</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>Смещение:</source>
        <translation>Offset:</translation>
    </message>
    <message>
        <source>Коэффициент заполнения:</source>
        <translation>Duty cycle:</translation>
    </message>
    <message>
        <source>Нет выхода &quot;%1&quot;; выбран выход по умолчанию.</source>
        <translation>No output &quot;%1&quot;; the default output is used.</translation>
    </message>
    <message>
        <source>Список выходов недоступен: %1</source>
        <translation>The list of outputs is not available: %1</translation>
    </message>
    <message>
        <source>Частота должна быть от 0,01 Гц до половины частоты дискретизации (%1 Гц).</source>
        <translation>The frequency must lie between 0.01 Hz and half the sampling rate (%1 Hz).</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Играет: %1 Гц</source>
        <translation>Playing: %1 Hz</translation>
    </message>
    <message>
        <source>Остановка…</source>
        <translation>Stopping…</translation>
    </message>
    <message>
        <source>Генератор: пропуск воспроизведения</source>
        <translation>Generator: playback gap</translation>
    </message>
    <message numerus="yes">
        <source>Программа не успела рассчитать сигнал: вместо %n пар(ы) отсчётов прозвучала тишина.</source>
        <translation>
            <numerusform>The program did not compute the signal in time: %n pair of samples played as silence.</numerusform>
            <numerusform>The program did not compute the signal in time: %n pairs of samples played as silence.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Звуковая система не получила сигнал вовремя (%n раз(а)) и воспроизвела тишину.</source>
        <translation>
            <numerusform>The sound system did not get the signal in time (%n time) and played silence.</numerusform>
            <numerusform>The sound system did not get the signal in time (%n times) and played silence.</numerusform>
        </translation>
    </message>
    <message>
        <source>Играет с пропусками: %1 пар тишины, %2 срывов звуковой системы</source>
        <translation>Playing with gaps: %1 pairs of silence, %2 sound system underflows</translation>
    </message>
    <message>
        <source>Генератор продолжает работу; о следующих пропусках сообщает строка состояния окна генератора.</source>
        <translation>The generator goes on playing; further gaps are counted on the generator window&apos;s status line.</translation>
    </message>
    <message>
        <source>Воспроизведение не запустилось (код %1): %2</source>
        <translation>Playback did not start (code %1): %2</translation>
    </message>
    <message>
        <source>Воспроизведение прервано звуковой системой (код %1): %2</source>
        <translation>Playback was ended by the sound system (code %1): %2</translation>
    </message>
</context>
<context>
    <name>scope::HelpGuide</name>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
</context>
<context>
    <name>scope::Language</name>
    <message>
        <source>ru</source>
        <comment>the code of the language the program speaks</comment>
        <translation>en</translation>
    </message>
</context>
<context>
    <name>scope::NumberField</name>
    <message>
        <source>Введите число от %1 до %2</source>
        <translation>Enter a number from %1 to %2</translation>
    </message>
    <message>
        <source>«%1» — не число: введите число от %2 до %3</source>
        <translation>“%1” is not a number: enter a number from %2 to %3</translation>
    </message>
    <message>
        <source>«%1»: нужно целое число от %2 до %3</source>
        <translation>“%1”: a whole number from %2 to %3 is needed</translation>
    </message>
    <message>
        <source>«%1»: не больше %2 знаков после запятой, от %3 до %4</source>
        <translation>“%1”: at most %2 decimal places, from %3 to %4</translation>
    </message>
    <message>
        <source>«%1» вне допустимого: от %2 до %3</source>
        <translation>“%1” is out of range: from %2 to %3</translation>
    </message>
</context>
<context>
    <name>scope::Numbers</name>
    <message>
        <source>,</source>
        <comment>decimal separator</comment>
        <translation>.</translation>
    </message>
</context>
<context>
    <name>scope::Oscilloscope</name>
    <message>
        <source>Файл %1 уже есть. Заменить его?</source>
        <translation>The file %1 already exists. Replace it?</translation>
    </message>
    <message>
        <source>Файлы %1 уже есть. Заменить их?</source>
        <translation>The files %1 already exist. Replace them?</translation>
    </message>
    <message>
        <source>Замена файлов</source>
        <translation>Replace files</translation>
    </message>
    <message>
        <source>Заменить</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message numerus="yes">
        <source>%n пар</source>
        <translation>
            <numerusform>%n pair</numerusform>
            <numerusform>%n pairs</numerusform>
        </translation>
    </message>
    <message>
        <source>Буфер заполнен</source>
        <translation>Buffer full</translation>
    </message>
    <message>
        <source>Записано 2 х 4 410 000 значений!</source>
        <translation>Recorded 2 x 4,410,000 values!</translation>
    </message>
    <message>
        <source>Осцилограф</source>
        <translation>Oscilloscope</translation>
    </message>
    <message>
        <source>Сохранение</source>
        <translation>Saving</translation>
    </message>
    <message>
        <source>Файлы SoundL.txt и SoundR.txt сохраняются не в папку программы, а в папку
%1</source>
        <translation>The files SoundL.txt and SoundR.txt are saved not in the program&apos;s folder but in the folder
%1</translation>
    </message>
    <message>
        <source>Анализ</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>Открыть звуковой файл…</source>
        <translation>Open audio file…</translation>
    </message>
    <message>
        <source>Сохранить запись в WAV…</source>
        <translation>Save recording as WAV…</translation>
    </message>
    <message>
        <source>Экспорт части на экране…</source>
        <translation>Export the part on the screen…</translation>
    </message>
    <message>
        <source>Сохранить запись в WAV</source>
        <translation>Save recording as WAV</translation>
    </message>
    <message>
        <source>Звуковые файлы (*.wav *.flac *.ogg *.oga *.opus *.aif *.aiff *.au *.w64 *.caf *.mp3)</source>
        <translation>Audio files (*.wav *.flac *.ogg *.oga *.opus *.aif *.aiff *.au *.w64 *.caf *.mp3)</translation>
    </message>
    <message>
        <source>Все файлы (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Открыть звуковой файл</source>
        <translation>Open audio file</translation>
    </message>
    <message>
        <source>CSV: время, левый, правый (*.csv)</source>
        <translation>CSV: time, left, right (*.csv)</translation>
    </message>
    <message>
        <source>Два файла, как &quot;Сохранить&quot;: …L.txt и …R.txt (*.txt)</source>
        <translation>Two files, as &quot;Save&quot;: …L.txt and …R.txt (*.txt)</translation>
    </message>
    <message>
        <source>Часть.txt</source>
        <translation>Part.txt</translation>
    </message>
    <message>
        <source>Экспорт части на экране</source>
        <translation>Export the part on the screen</translation>
    </message>
    <message>
        <source>Ошибка чтения</source>
        <translation>Read error</translation>
    </message>
    <message>
        <source>Файл %1 не открыт:
ещё читается файл %2</source>
        <translation>The file %1 was not opened:
the file %2 is still being read</translation>
    </message>
    <message>
        <source>Читается файл %1</source>
        <translation>Reading the file %1</translation>
    </message>
    <message>
        <source>Открытие файла</source>
        <translation>Opening a file</translation>
    </message>
    <message>
        <source>Файл %1 не открыт:
%2</source>
        <translation>The file %1 was not opened:
%2</translation>
    </message>
    <message>
        <source>Файл обрезан</source>
        <translation>File cut short</translation>
    </message>
    <message>
        <source>Файл %1 кончается раньше, чем указано в его заголовке: в нём %2 значений из %3. Открыто то, что в нём есть.</source>
        <translation>The file %1 ends earlier than its header says: it holds %2 of values out of %3. What it holds is opened.</translation>
    </message>
    <message>
        <source>Файл длиннее записи</source>
        <translation>File longer than a recording</translation>
    </message>
    <message>
        <source>В файле %1 значений; открыты первые %2, столько, сколько вмещает запись.</source>
        <translation>The file holds %1 of values; the first %2 are opened, as many as a recording holds.</translation>
    </message>
    <message>
        <source>Сохранение WAV</source>
        <translation>Saving WAV</translation>
    </message>
    <message>
        <source>Записи нет: запишите сигнал или откройте звуковой файл.</source>
        <translation>There is no recording: record a signal or open an audio file.</translation>
    </message>
    <message>
        <source>/Осцилограф %1.wav</source>
        <translation>/Oscilloscope %1.wav</translation>
    </message>
    <message>
        <source>Экспорт части</source>
        <translation>Export of a part</translation>
    </message>
    <message>
        <source>На экране нет записи: покажите её кнопкой &quot;Всё&quot; или выберите часть мышью.</source>
        <translation>No recording is on the screen: show it with the &quot;All&quot; button or select a part with the mouse.</translation>
    </message>
    <message>
        <source>/Часть.csv</source>
        <translation>/Part.csv</translation>
    </message>
    <message>
        <source>Ошибка записи</source>
        <translation>Write error</translation>
    </message>
    <message>
        <source>Файл %1 не записан:
%2</source>
        <translation>The file %1 was not written:
%2</translation>
    </message>
    <message>
        <source>АЧХ и ФЧХ</source>
        <translation>Frequency and phase response</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>scope::ProgramSettings</name>
    <message>
        <source>Настройки не сохраняются: в файл %1 нельзя записать (он только для чтения, или на его месте папка). Изменения настроек в этом запуске будут потеряны.</source>
        <translation>Settings are not being saved: the file %1 cannot be written (it is read-only, or a folder stands in its place). The settings changed in this run will be lost.</translation>
    </message>
    <message>
        <source>Файл настроек %1 больше 1 МБ: программа его не читала и отложила как %2. Настройки взяты по умолчанию.</source>
        <translation>The settings file %1 is larger than 1 MB: the program did not read it and set it aside as %2. The default settings are used.</translation>
    </message>
    <message>
        <source>Файл настроек %1 больше 1 МБ, и его нельзя отложить: программа его не читала. Настройки взяты по умолчанию, и изменения в этом запуске не сохранятся.</source>
        <translation>The settings file %1 is larger than 1 MB and cannot be set aside: the program did not read it. The default settings are used, and the changes of this run will not be saved.</translation>
    </message>
</context>
<context>
    <name>scope::ReadingTexts</name>
    <message>
        <source> Гц</source>
        <translation> Hz</translation>
    </message>
    <message>
        <source> с</source>
        <translation> s</translation>
    </message>
    <message>
        <source> мс</source>
        <translation> ms</translation>
    </message>
    <message>
        <source> мкс</source>
        <translation> µs</translation>
    </message>
    <message>
        <source>Частота</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Период</source>
        <translation>Period</translation>
    </message>
    <message>
        <source>Минимум</source>
        <translation>Minimum</translation>
    </message>
    <message>
        <source>Максимум</source>
        <translation>Maximum</translation>
    </message>
    <message>
        <source>Размах</source>
        <translation>Peak-to-peak</translation>
    </message>
    <message>
        <source>Среднее (DC)</source>
        <translation>Mean (DC)</translation>
    </message>
    <message>
        <source>СКЗ (RMS)</source>
        <translation>RMS</translation>
    </message>
</context>
<context>
    <name>scope::RecordingSwitch</name>
    <message>
        <source>Пуск</source>
        <translation>On</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Off</translation>
    </message>
</context>
<context>
    <name>scope::ResponseWindow</name>
    <message>
        <source>АЧХ и ФЧХ</source>
        <translation>Frequency and phase response</translation>
    </message>
    <message>
        <source>Выход, на оба канала которого идёт развёртка; пусто — выход по умолчанию</source>
        <translation>The output whose two channels play the sweep; empty: the default output</translation>
    </message>
    <message>
        <source>Выход:</source>
        <translation>Output:</translation>
    </message>
    <message>
        <source>Вход, один канал которого берёт выход устройства, другой — сигнал генератора</source>
        <translation>The input one channel of which takes the device&apos;s output, the other the generator&apos;s signal</translation>
    </message>
    <message>
        <source>Вход:</source>
        <translation>Input:</translation>
    </message>
    <message>
        <source>левый — устройство, правый — опорный</source>
        <translation>left: device, right: reference</translation>
    </message>
    <message>
        <source>правый — устройство, левый — опорный</source>
        <translation>right: device, left: reference</translation>
    </message>
    <message>
        <source>Каналы:</source>
        <translation>Channels:</translation>
    </message>
    <message>
        <source> Гц</source>
        <translation> Hz</translation>
    </message>
    <message>
        <source>Диапазон:</source>
        <translation>Range:</translation>
    </message>
    <message>
        <source> дБFS</source>
        <translation> dBFS</translation>
    </message>
    <message>
        <source> с</source>
        <translation> s</translation>
    </message>
    <message>
        <source>%1 Гц</source>
        <translation>%1 Hz</translation>
    </message>
    <message>
        <source>Уровень, длительность, частота:</source>
        <translation>Level, duration, rate:</translation>
    </message>
    <message>
        <source>Измерить</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>Сохранить CSV…</source>
        <translation>Save CSV…</translation>
    </message>
    <message>
        <source>Развёртка идёт на оба канала выхода; опорный канал входа берёт её напрямую.</source>
        <translation>The sweep plays on both channels of the output; the input&apos;s reference channel takes it directly.</translation>
    </message>
    <message>
        <source>Диапазон должен расти и лежать ниже половины частоты дискретизации.</source>
        <translation>The range must rise and lie below half the sampling rate.</translation>
    </message>
    <message>
        <source>Измерение: развёртка %1 с…</source>
        <translation>Measuring: a sweep of %1 s…</translation>
    </message>
    <message>
        <source>Звуковая система не отвечает</source>
        <translation>The sound system does not answer</translation>
    </message>
    <message>
        <source>Нет такого входа (или подходит несколько): уточните название.</source>
        <translation>No such input (or several match): give its name more exactly.</translation>
    </message>
    <message>
        <source>Нет такого выхода (или подходит несколько): уточните название.</source>
        <translation>No such output (or several match): give its name more exactly.</translation>
    </message>
    <message>
        <source>Вход не запустился</source>
        <translation>The input did not start</translation>
    </message>
    <message>
        <source>Выход не запустился</source>
        <translation>The output did not start</translation>
    </message>
    <message>
        <source>Вход ничего не дал.</source>
        <translation>The input gave nothing.</translation>
    </message>
    <message>
        <source>Во время развёртки пропали отсчёты; измерьте снова.</source>
        <translation>Samples were lost during the sweep; measure again.</translation>
    </message>
    <message>
        <source>Звуковая система прервала вход или выход</source>
        <translation>The sound system interrupted the input or the output</translation>
    </message>
    <message>
        <source>Опорный канал не получил развёртку: соедините выход с ним.</source>
        <translation>The reference channel did not get the sweep: connect the output to it.</translation>
    </message>
    <message>
        <source>Измерение прервано.</source>
        <translation>The measurement was interrupted.</translation>
    </message>
    <message>
        <source>Не удалось записать %1: %2</source>
        <translation>Could not write %1: %2</translation>
    </message>
    <message>
        <source>Сохранить АЧХ и ФЧХ</source>
        <translation>Save the frequency and phase response</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message numerus="yes">
        <source>%n пар</source>
        <comment>the delay between the channels</comment>
        <translation>
            <numerusform>%n pair</numerusform>
            <numerusform>%n pairs</numerusform>
        </translation>
    </message>
    <message>
        <source>Задержка между каналами: %1 (%2 мс), убрана из фазы. Надёжных точек: %3 из %4; бледные — низкая когерентность или нет сигнала.</source>
        <translation>Delay between the channels: %1 (%2 ms), removed from the phase. Trusted points: %3 of %4; pale ones: low coherence or no signal.</translation>
    </message>
    <message>
        <source>Канал устройства не следует за опорным от %1 до %2 Гц: проверьте, что устройство включено и его выход подключён.</source>
        <translation>The device&apos;s channel does not follow the reference from %1 to %2 Hz: check that the device is on and its output connected.</translation>
    </message>
    <message>
        <source>Опорный канал не получил развёртку от %1 до %2 Гц: выход пропал во время развёртки или соединён не с ним.</source>
        <translation>The reference channel did not take the sweep from %1 to %2 Hz: the output went away during the sweep or is not connected to it.</translation>
    </message>
</context>
<context>
    <name>scope::ScaleTexts</name>
    <message>
        <source> пар/дел</source>
        <translation> pairs/div</translation>
    </message>
    <message>
        <source>/дел</source>
        <translation>/div</translation>
    </message>
    <message>
        <source> %/дел</source>
        <translation> %/div</translation>
    </message>
    <message>
        <source> Гц</source>
        <translation> Hz</translation>
    </message>
    <message>
        <source>мкс</source>
        <translation>µs</translation>
    </message>
    <message>
        <source>мс</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>с</source>
        <translation>s</translation>
    </message>
    <message>
        <source>мкВ</source>
        <translation>µV</translation>
    </message>
    <message>
        <source>мВ</source>
        <translation>mV</translation>
    </message>
    <message>
        <source>В</source>
        <translation>V</translation>
    </message>
</context>
<context>
    <name>scope::ScreenExtras</name>
    <message>
        <source>Сетка</source>
        <translation>Grid</translation>
    </message>
    <message>
        <source>Курсоры</source>
        <translation>Cursors</translation>
    </message>
    <message>
        <source>Стоп-кадр</source>
        <translation>Hold</translation>
    </message>
    <message>
        <source>Калибровка…</source>
        <translation>Calibration…</translation>
    </message>
    <message>
        <source>%1 пар</source>
        <translation>%1 pairs</translation>
    </message>
    <message>
        <source>%1 … %2 с</source>
        <translation>%1 … %2 s</translation>
    </message>
    <message>
        <source>не откалиброван</source>
        <translation>not calibrated</translation>
    </message>
    <message>
        <source>Левый канал, В на полную шкалу:</source>
        <translation>Left channel, V at full scale:</translation>
    </message>
    <message>
        <source>Правый канал, В на полную шкалу:</source>
        <translation>Right channel, V at full scale:</translation>
    </message>
    <message>
        <source>По известному сигналу на экране</source>
        <translation>From a known signal on the screen</translation>
    </message>
    <message>
        <source>левый</source>
        <translation>left</translation>
    </message>
    <message>
        <source>правый</source>
        <translation>right</translation>
    </message>
    <message>
        <source>размах</source>
        <translation>peak-to-peak</translation>
    </message>
    <message>
        <source>СКЗ (RMS)</source>
        <translation>RMS</translation>
    </message>
    <message>
        <source>Найти</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Канал:</source>
        <translation>Channel:</translation>
    </message>
    <message>
        <source>Что известно:</source>
        <translation>Known:</translation>
    </message>
    <message>
        <source>Вольт:</source>
        <translation>Volts:</translation>
    </message>
    <message>
        <source>Введите напряжение больше нуля.</source>
        <translation>Enter a voltage above zero.</translation>
    </message>
    <message>
        <source>На экране нет сигнала этого канала.</source>
        <translation>There is no signal of this channel on the screen.</translation>
    </message>
    <message>
        <source>Калибровка</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>Л</source>
        <translation>L</translation>
    </message>
    <message>
        <source>П</source>
        <translation>R</translation>
    </message>
</context>
<context>
    <name>scope::SoundErrorText</name>
    <message>
        <source>Библиотека PulseAudio не назвала причину ошибки.</source>
        <translation>The PulseAudio library gave no reason for the error.</translation>
    </message>
    <message>
        <source>Звуковой сервер отказал в доступе: программе не разрешено записывать звук с этого входа (права доступа или настройки сервера).</source>
        <translation>The sound server refused access: the program may not record sound from this input (permissions or the server&apos;s settings).</translation>
    </message>
    <message>
        <source>Звуковой сервер не знает команды, которую ему послала программа: версии сервера и библиотеки libpulse не подходят друг к другу.</source>
        <translation>The sound server does not know the command the program sent it: the versions of the server and of the libpulse library do not match.</translation>
    </message>
    <message>
        <source>Звуковой сервер отверг запрос как недопустимый: проверьте частоту дискретизации (%1 Гц) и выбранный вход.</source>
        <translation>The sound server rejected the request as invalid: check the sampling rate (%1 Hz) and the chosen input.</translation>
    </message>
    <message>
        <source>Звуковой сервер сообщил, что такой объект у него уже есть.</source>
        <translation>The sound server reported that it already has such an object.</translation>
    </message>
    <message>
        <source>Выбранного входа нет на звуковом сервере: звуковая карта отключена или вход пропал. Выберите вход заново.</source>
        <translation>The chosen input is not on the sound server: the sound card is disconnected or the input has gone. Choose the input again.</translation>
    </message>
    <message>
        <source>Звуковой сервер (PulseAudio или PipeWire) отказал в подключении: он не запущен или не принимает подключения.</source>
        <translation>The sound server (PulseAudio or PipeWire) refused the connection: it is not running or does not accept connections.</translation>
    </message>
    <message>
        <source>Обмен данными со звуковым сервером нарушен (ошибка протокола). Перезапустите звуковой сервер.</source>
        <translation>The exchange with the sound server broke down (a protocol error). Restart the sound server.</translation>
    </message>
    <message>
        <source>Звуковой сервер не ответил вовремя: он завис или сильно перегружен.</source>
        <translation>The sound server did not answer in time: it hangs or is heavily overloaded.</translation>
    </message>
    <message>
        <source>Нет ключа доступа к звуковому серверу (файла cookie PulseAudio), и сервер не пускает программу.</source>
        <translation>There is no access key to the sound server (the PulseAudio cookie file), and the server does not let the program in.</translation>
    </message>
    <message>
        <source>Внутренняя ошибка звукового сервера или библиотеки libpulse.</source>
        <translation>An internal error of the sound server or of the libpulse library.</translation>
    </message>
    <message>
        <source>Соединение со звуковым сервером оборвалось: сервер остановился или был перезапущен.</source>
        <translation>The connection to the sound server broke: the server stopped or was restarted.</translation>
    </message>
    <message>
        <source>Звуковой сервер закрыл поток записи: вход был удалён или отключён.</source>
        <translation>The sound server closed the recording stream: the input was removed or disconnected.</translation>
    </message>
    <message>
        <source>Адрес звукового сервера неверен: проверьте переменную окружения PULSE_SERVER и настройки клиента PulseAudio.</source>
        <translation>The sound server&apos;s address is wrong: check the PULSE_SERVER environment variable and the PulseAudio client&apos;s settings.</translation>
    </message>
    <message>
        <source>Модуль звукового сервера не удалось запустить.</source>
        <translation>A module of the sound server could not be started.</translation>
    </message>
    <message>
        <source>Звуковой сервер или поток записи не в том состоянии, которое нужно для этой операции. Остановите захват и запустите его снова.</source>
        <translation>The sound server or the recording stream is not in the state this operation needs. Stop the capture and start it again.</translation>
    </message>
    <message>
        <source>Звуковой сервер не дал данных.</source>
        <translation>The sound server gave no data.</translation>
    </message>
    <message>
        <source>Версия протокола звукового сервера несовместима с библиотекой libpulse программы.</source>
        <translation>The sound server&apos;s protocol version does not work with the program&apos;s libpulse library.</translation>
    </message>
    <message>
        <source>Запрос слишком велик для звукового сервера (например, размер буфера).</source>
        <translation>The request is too large for the sound server (the buffer size, for example).</translation>
    </message>
    <message>
        <source>Звуковой сервер не поддерживает запрошенное: чаще всего это частота дискретизации %1 Гц или формат записи у выбранного входа. Задайте другую частоту или выберите другой вход.</source>
        <translation>The sound server does not support what was asked: most often the sampling rate of %1 Hz or the recording format of the chosen input. Set another rate or choose another input.</translation>
    </message>
    <message>
        <source>Звуковой сервер сообщил об ошибке, которой не знает библиотека libpulse.</source>
        <translation>The sound server reported an error the libpulse library does not know.</translation>
    </message>
    <message>
        <source>На звуковом сервере нет нужного расширения.</source>
        <translation>The sound server lacks the extension needed.</translation>
    </message>
    <message>
        <source>Запрошенная возможность звукового сервера устарела и больше не поддерживается.</source>
        <translation>The feature of the sound server asked for is obsolete and no longer supported.</translation>
    </message>
    <message>
        <source>Запрошенная возможность не реализована в этом звуковом сервере.</source>
        <translation>The feature asked for is not implemented in this sound server.</translation>
    </message>
    <message>
        <source>Соединение со звуковым сервером нельзя использовать в порождённом процессе.</source>
        <translation>The connection to the sound server cannot be used in a forked process.</translation>
    </message>
    <message>
        <source>Ошибка ввода-вывода при обмене со звуковым сервером.</source>
        <translation>An input/output error in the exchange with the sound server.</translation>
    </message>
    <message>
        <source>Вход занят другой программой. Закройте программу, которая записывает звук, и запустите запись снова.</source>
        <translation>The input is busy with another program. Close the program that records sound and start recording again.</translation>
    </message>
    <message>
        <source>Библиотека PortAudio не назвала причину ошибки.</source>
        <translation>The PortAudio library gave no reason for the error.</translation>
    </message>
    <message>
        <source>Библиотека PortAudio не была подготовлена к работе (внутренняя ошибка программы).</source>
        <translation>The PortAudio library was not initialised (an internal error of the program).</translation>
    </message>
    <message>
        <source>Звуковая подсистема (ALSA, JACK или другая) сообщила об ошибке, которой PortAudio не ожидала; её слова приведены ниже.</source>
        <translation>The sound subsystem (ALSA, JACK or another) reported an error PortAudio did not expect; its words are given below.</translation>
    </message>
    <message>
        <source>Вход не умеет записывать два канала (стерео). Выберите другой вход.</source>
        <translation>The input cannot record two channels (stereo). Choose another input.</translation>
    </message>
    <message>
        <source>Вход не поддерживает частоту дискретизации %1 Гц. Задайте другую частоту.</source>
        <translation>The input does not support the sampling rate of %1 Hz. Set another rate.</translation>
    </message>
    <message>
        <source>Выбранного устройства ввода нет: звуковая карта отключена или список входов устарел. Перезапустите программу.</source>
        <translation>The chosen input device is not there: the sound card is disconnected or the input list is out of date. Restart the program.</translation>
    </message>
    <message>
        <source>Звуковой подсистеме переданы недопустимые флаги потока (внутренняя ошибка программы).</source>
        <translation>Invalid stream flags were passed to the sound subsystem (an internal error of the program).</translation>
    </message>
    <message>
        <source>Вход не умеет записывать 16-битные отсчёты. Выберите другой вход.</source>
        <translation>The input cannot record 16-bit samples. Choose another input.</translation>
    </message>
    <message>
        <source>Устройство ввода нельзя открыть так, как запрошено; для входа «pulse» это значит, что звуковой сервер PulseAudio или PipeWire не отвечает.</source>
        <translation>The input device cannot be opened as asked; for the “pulse” input this means that the PulseAudio or PipeWire sound server does not answer.</translation>
    </message>
    <message>
        <source>Не хватило памяти для звукового потока.</source>
        <translation>There was not enough memory for the sound stream.</translation>
    </message>
    <message>
        <source>Запрошенный звуковой буфер слишком велик для устройства.</source>
        <translation>The sound buffer asked for is too large for the device.</translation>
    </message>
    <message>
        <source>Запрошенный звуковой буфер слишком мал для устройства.</source>
        <translation>The sound buffer asked for is too small for the device.</translation>
    </message>
    <message>
        <source>Звуковой поток открыт без функции приёма данных (внутренняя ошибка программы).</source>
        <translation>The sound stream was opened without a function to take its data (an internal error of the program).</translation>
    </message>
    <message>
        <source>Звуковой поток недействителен (внутренняя ошибка программы).</source>
        <translation>The sound stream is not valid (an internal error of the program).</translation>
    </message>
    <message>
        <source>Устройство ввода не ответило вовремя: оно зависло или занято.</source>
        <translation>The input device did not answer in time: it hangs or is busy.</translation>
    </message>
    <message>
        <source>Внутренняя ошибка библиотеки PortAudio.</source>
        <translation>An internal error of the PortAudio library.</translation>
    </message>
    <message>
        <source>Устройство ввода недоступно: его занимает другая программа, или оно отключено. Закройте программу, которая записывает звук, и запустите запись снова.</source>
        <translation>The input device is unavailable: another program holds it, or it is disconnected. Close the program that records sound and start recording again.</translation>
    </message>
    <message>
        <source>Особые настройки потока не подходят к звуковой подсистеме устройства (внутренняя ошибка программы).</source>
        <translation>The stream&apos;s special settings do not suit the device&apos;s sound subsystem (an internal error of the program).</translation>
    </message>
    <message>
        <source>Звуковой поток уже остановлен.</source>
        <translation>The sound stream is already stopped.</translation>
    </message>
    <message>
        <source>Звуковой поток ещё работает, а операция требует его остановки.</source>
        <translation>The sound stream is still running, and the operation needs it stopped.</translation>
    </message>
    <message>
        <source>Входной буфер переполнился: часть сигнала потеряна, потому что он не был прочитан вовремя.</source>
        <translation>The input buffer overflowed: part of the signal is lost because it was not read in time.</translation>
    </message>
    <message>
        <source>Выходной буфер опустел: воспроизведению не хватило данных, и в звуке появились пропуски.</source>
        <translation>The output buffer ran empty: playback ran out of data, and the sound has gaps.</translation>
    </message>
    <message>
        <source>Нужная звуковая подсистема (ALSA, JACK и т. п.) не найдена в этой системе.</source>
        <translation>The sound subsystem needed (ALSA, JACK and so on) is not found on this system.</translation>
    </message>
    <message>
        <source>Указана недопустимая звуковая подсистема (внутренняя ошибка программы).</source>
        <translation>An invalid sound subsystem was named (an internal error of the program).</translation>
    </message>
    <message>
        <source>Из потока, который сам отдаёт данные, нельзя читать напрямую (внутренняя ошибка программы).</source>
        <translation>A stream that hands over its data itself cannot be read directly (an internal error of the program).</translation>
    </message>
    <message>
        <source>В поток, который сам забирает данные, нельзя писать напрямую (внутренняя ошибка программы).</source>
        <translation>A stream that takes its data itself cannot be written directly (an internal error of the program).</translation>
    </message>
    <message>
        <source>Из потока воспроизведения нельзя читать (внутренняя ошибка программы).</source>
        <translation>A playback stream cannot be read (an internal error of the program).</translation>
    </message>
    <message>
        <source>В поток записи нельзя писать (внутренняя ошибка программы).</source>
        <translation>A recording stream cannot be written (an internal error of the program).</translation>
    </message>
    <message>
        <source>Поток принадлежит другой звуковой подсистеме (внутренняя ошибка программы).</source>
        <translation>The stream belongs to another sound subsystem (an internal error of the program).</translation>
    </message>
    <message>
        <source>Передан недопустимый буфер данных (внутренняя ошибка программы).</source>
        <translation>An invalid data buffer was passed (an internal error of the program).</translation>
    </message>
    <message>
        <source>Библиотека %1 сообщила об ошибке с кодом %2, которого программа не знает.</source>
        <translation>The %1 library reported an error with the code %2, which the program does not know.</translation>
    </message>
    <message>
        <source>Звуковой сервер (PulseAudio или PipeWire) не отвечает: он не запущен или не принимает подключения.</source>
        <translation>The sound server (PulseAudio or PipeWire) does not answer: it is not running or does not accept connections.</translation>
    </message>
    <message>
        <source>Не найден вход для записи звука: звуковая карта не подключена или выбранный вход пропал.</source>
        <translation>No input to record sound from was found: the sound card is not connected or the chosen input has gone.</translation>
    </message>
    <message>
        <source>Запись звука прервалась: звуковой сервер остановился или вход был отключён.</source>
        <translation>Sound recording was interrupted: the sound server stopped or the input was disconnected.</translation>
    </message>
</context>
<context>
    <name>scope::TriggerExtras</name>
    <message>
        <source>Синхронизация</source>
        <translation>Sync</translation>
    </message>
    <message>
        <source>По левому каналу</source>
        <translation>On the left channel</translation>
    </message>
    <message>
        <source>По правому каналу</source>
        <translation>On the right channel</translation>
    </message>
    <message>
        <source>Ждущий</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Авто</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>Однократный</source>
        <translation>Single</translation>
    </message>
    <message>
        <source>Взвести снова</source>
        <translation>Arm again</translation>
    </message>
    <message>
        <source>Начало у левого края</source>
        <translation>Start at the left edge</translation>
    </message>
    <message>
        <source>Начало на четверти экрана</source>
        <translation>Start at a quarter of the screen</translation>
    </message>
    <message>
        <source>Начало в середине экрана</source>
        <translation>Start in the middle of the screen</translation>
    </message>
    <message>
        <source>Сдвинуть начало</source>
        <translation>Move the start</translation>
    </message>
    <message>
        <source>Метка уровня</source>
        <translation>Level mark</translation>
    </message>
    <message>
        <source>Л</source>
        <translation>L</translation>
    </message>
    <message>
        <source>П</source>
        <translation>R</translation>
    </message>
</context>
</TS>
