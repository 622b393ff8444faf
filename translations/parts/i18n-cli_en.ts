<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ExceptionTexts</name>
    <message>
        <source>Код запроса не поддерживается</source>
        <translation>Function code not supported</translation>
    </message>
    <message>
        <source>Адрес данных указанный в запросе не доступен</source>
        <translation>Data address in the request not available</translation>
    </message>
    <message>
        <source>Данные в запросе являются недопустимой величиной</source>
        <translation>Data value in the request not allowed</translation>
    </message>
    <message>
        <source>Невосстанавливаемая ошибка</source>
        <translation>Unrecoverable error</translation>
    </message>
    <message>
        <source>Обработка запроса требует много времени</source>
        <translation>Request takes long to process</translation>
    </message>
    <message>
        <source>Подчиненный занят обработкой команды</source>
        <translation>Slave busy with a command</translation>
    </message>
    <message>
        <source>На изменяемый параметр установлена аппаратная защита</source>
        <translation>Parameter is hardware write-protected</translation>
    </message>
    <message>
        <source>Ошибка паритета</source>
        <translation>Parity error</translation>
    </message>
    <message>
        <source>Начало информации не кратно размерности</source>
        <translation>Data start not a multiple of its size</translation>
    </message>
    <message>
        <source>Размер запрашиваемой информации превышает допустимую величину</source>
        <translation>Requested data size exceeds the limit</translation>
    </message>
    <message>
        <source>По запрашиваемому адресу информация отсутствует или закрыта</source>
        <translation>No data at the requested address, or it is closed</translation>
    </message>
    <message>
        <source>Не указан точный размер информации</source>
        <translation>Exact data size not given</translation>
    </message>
    <message>
        <source>недопустимый сетевой адрес</source>
        <translation>invalid network address</translation>
    </message>
    <message>
        <source>Попытка установить недопустимое значение</source>
        <translation>Attempt to set an invalid value</translation>
    </message>
    <message>
        <source>Передан неверный пароль</source>
        <translation>Wrong password</translation>
    </message>
</context>
<context>
    <name>LinkEngine</name>
    <message>
        <source>  Операция завершена успешно</source>
        <translation>  Operation successful</translation>
    </message>
    <message>
        <source>  Ошибка контрольной суммы !</source>
        <translation>  CRC error !</translation>
    </message>
    <message>
        <source>  Нет ответа от устройства !</source>
        <translation>  No reply from the device !</translation>
    </message>
    <message>
        <source>  Ответ получен, но не обработан !</source>
        <translation>  Reply received, not handled !</translation>
    </message>
    <message>
        <source> Ошибка приема информации !</source>
        <translation> Receive error !</translation>
    </message>
    <message>
        <source>«%1» не является целым числом. Запрос не отправлен.</source>
        <translation>“%1” is not a whole number. Request not sent.</translation>
    </message>
    <message>
        <source>Логический номер устройства не задан (0). Запрос не отправлен.</source>
        <translation>Device logical number not set (0). Request not sent.</translation>
    </message>
</context>
<context>
    <name>QtSerialPort</name>
    <message>
        <source>устройство отключено или линия закрыта</source>
        <translation>device disconnected or line closed</translation>
    </message>
    <message>
        <source>ошибка ввода-вывода (%1)</source>
        <translation>I/O error (%1)</translation>
    </message>
    <message>
        <source>COM%1 (%2): связь с портом потеряна: %3. Порт будет открыт снова при следующем обращении.</source>
        <translation>COM%1 (%2): port lost: %3. The port is opened again on next use.</translation>
    </message>
    <message>
        <source>. Нет прав на устройство: добавьте пользователя в группу dialout и войдите заново</source>
        <translation>. No permission for the device: add the user to the dialout group and log in again</translation>
    </message>
    <message>
        <source>. Устройство не найдено</source>
        <translation>. Device not found</translation>
    </message>
    <message>
        <source>Порт не выбран</source>
        <translation>No port selected</translation>
    </message>
    <message>
        <source>COM%1 (%2): устройство недоступно</source>
        <translation>COM%1 (%2): device unavailable</translation>
    </message>
    <message>
        <source>не удалось открыть порт</source>
        <translation>cannot open the port</translation>
    </message>
    <message>
        <source>порт не принял настройки</source>
        <translation>port refused the settings</translation>
    </message>
    <message>
        <source>скорость %1 не установлена</source>
        <translation>baud rate %1 not set</translation>
    </message>
    <message>
        <source>контроль четности не установлен</source>
        <translation>parity not set</translation>
    </message>
    <message>
        <source>число бит данных не установлено</source>
        <translation>data bits not set</translation>
    </message>
    <message>
        <source>число стоп-бит не установлено</source>
        <translation>stop bits not set</translation>
    </message>
    <message>
        <source>ошибка передачи</source>
        <translation>transmit error</translation>
    </message>
    <message>
        <source>нет %1 байт во входном буфере</source>
        <translation>%1 bytes not in the input buffer</translation>
    </message>
</context>
<context>
    <name>TervexCli</name>
    <message>
        <source>[да/нет]</source>
        <translation>[yes/no]</translation>
    </message>
    <message>
        <source>предупреждение: %1</source>
        <translation>warning: %1</translation>
    </message>
    <message>
        <source>%1 (справка: %2)</source>
        <translation>%1 (help: %2)</translation>
    </message>
    <message>
        <source>Язык сообщений и справки: ru или en. По умолчанию язык системы (английский, если язык системы английский, иначе русский). Вывод результатов от языка не зависит.</source>
        <translation>Language of messages and help: ru or en. Default: the system language (English if it is English, else Russian). Results do not depend on it.</translation>
    </message>
    <message>
        <source>Порт: COMn, номер n (1-16) или путь к устройству. По умолчанию порт из файла настроек или COM1.</source>
        <translation>Port: COMn, number n (1-16) or device path. Default: the port of the settings file or COM1.</translation>
    </message>
    <message>
        <source>порт</source>
        <translation>port</translation>
    </message>
    <message>
        <source>Скорость, бод: 600, 1200, 2400, 4800, 9600, 19200. По умолчанию из файла настроек или 9600.</source>
        <translation>Baud rate: 600, 1200, 2400, 4800, 9600, 19200. Default: from the settings file or 9600.</translation>
    </message>
    <message>
        <source>скорость</source>
        <translation>baud</translation>
    </message>
    <message>
        <source>Паритет: none, odd, even (или 0, 1, 2). По умолчанию из файла настроек или none.</source>
        <translation>Parity: none, odd, even (or 0, 1, 2). Default: from the settings file or none.</translation>
    </message>
    <message>
        <source>паритет</source>
        <translation>parity</translation>
    </message>
    <message>
        <source>Логический номер устройства, 1-247. По умолчанию 1.</source>
        <translation>Device logical number, 1-247. Default 1.</translation>
    </message>
    <message>
        <source>номер</source>
        <translation>number</translation>
    </message>
    <message>
        <source>Файл настроек (как Tervex.ini): порт, скорость и паритет из раздела [Соединение], устройства портов из раздела [Порты].</source>
        <translation>Settings file (like Tervex.ini): port, baud rate and parity from its link section, port devices from its ports section.</translation>
    </message>
    <message>
        <source>файл</source>
        <translation>file</translation>
    </message>
    <message>
        <source>Время ожидания ответа, мс (100-60000). По умолчанию 3000.</source>
        <translation>Reply time-out, ms (100-60000). Default 3000.</translation>
    </message>
    <message>
        <source>мс</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>Язык задаётся как ru или en: %1</source>
        <translation>Language must be ru or en: %1</translation>
    </message>
    <message>
        <source>Прочитать 29 измеряемых величин с наименованиями и единицами.</source>
        <translation>Read the 29 measured values with names and units.</translation>
    </message>
    <message>
        <source>Вид вывода: table (таблица), csv (строка журнала CSV), json.</source>
        <translation>Output: table, csv (a row of the CSV log), json.</translation>
    </message>
    <message>
        <source>вид</source>
        <translation>format</translation>
    </message>
    <message>
        <source>Опрашивать измеряемые величины с заданным периодом и записывать их в журнал CSV (формат журнала окна).</source>
        <translation>Poll the measured values at a period and write them to a CSV log (the window&apos;s log format).</translation>
    </message>
    <message>
        <source>Период опроса, мс (1-3600000).</source>
        <translation>Poll period, ms (1-3600000).</translation>
    </message>
    <message>
        <source>Число опросов; без него - до прерывания (Ctrl+C).</source>
        <translation>Number of polls; without it, until interrupted (Ctrl+C).</translation>
    </message>
    <message>
        <source>число</source>
        <translation>count</translation>
    </message>
    <message>
        <source>Файл журнала CSV (дополняется, не перезаписывается); - для стандартного вывода.</source>
        <translation>CSV log file (appended to, never overwritten); - for standard output.</translation>
    </message>
    <message>
        <source>Прочитать основные параметры и отображаемые параметры индикатора.</source>
        <translation>Read the main parameters and the parameters shown on the remote indicator.</translation>
    </message>
    <message>
        <source>Записать основной параметр и прочитать его обратно. Имена: logical-number (1-247), speed (1200-19200), parity (none, odd, even), brightness (max, medium, low или 0-2), device-number (0-65535), year (0-65535), display (три параметра индикатора через запятую: номера 0-28 или краткие имена, например Ua,Ia,F).</source>
        <translation>Write a main parameter and read it back. Names: logical-number (1-247), speed (1200-19200), parity (none, odd, even), brightness (max, medium, low or 0-2), device-number (0-65535), year (0-65535), display (three indicator parameters, comma separated: numbers 0-28 or short names, for example Ua,Ia,F).</translation>
    </message>
    <message>
        <source>ИМЯ ЗНАЧЕНИЕ</source>
        <translation>NAME VALUE</translation>
    </message>
    <message>
        <source>Прочитать часы устройства и сравнить с часами компьютера.</source>
        <translation>Read the device clock and compare it with the computer&apos;s.</translation>
    </message>
    <message>
        <source>Сначала установить часы устройства по часам компьютера.</source>
        <translation>First set the device clock to the computer&apos;s.</translation>
    </message>
    <message>
        <source>Найти преобразователь на линии: перебрать скорости, паритеты и логические номера. Только читает. Выводит найденные: скорость, паритет, номер, ответ.</source>
        <translation>Find the transducer on the line: try baud rates, parities and logical numbers. Only reads. Prints what it finds: baud rate, parity, number, reply.</translation>
    </message>
    <message>
        <source>Скорости через запятую, по порядку; по умолчанию 19200,9600,4800,2400,1200.</source>
        <translation>Baud rates, comma separated, in order; default 19200,9600,4800,2400,1200.</translation>
    </message>
    <message>
        <source>список</source>
        <translation>list</translation>
    </message>
    <message>
        <source>Паритеты через запятую (none, odd, even); по умолчанию все.</source>
        <translation>Parities, comma separated (none, odd, even); default all.</translation>
    </message>
    <message>
        <source>Логические номера: n или n-m; по умолчанию 1-247.</source>
        <translation>Logical numbers: n or n-m; default 1-247.</translation>
    </message>
    <message>
        <source>номера</source>
        <translation>numbers</translation>
    </message>
    <message>
        <source>Не останавливаться на первом найденном: перечислить все.</source>
        <translation>Do not stop at the first one found: list all.</translation>
    </message>
    <message>
        <source>Прочитать все настройки прибора в файл (формат файла настроек окна).</source>
        <translation>Read all device settings into a file (the window&apos;s settings file format).</translation>
    </message>
    <message>
        <source>ФАЙЛ</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>Сравнить настройки прибора с файлом. Выводит строки: поле, в файле, в приборе, differs или same.</source>
        <translation>Compare the device settings with a file. Prints lines: field, in file, in device, differs or same.</translation>
    </message>
    <message>
        <source>Записать в прибор настройки файла, которые отличаются. Скорость, паритет и логический номер записываются последними.</source>
        <translation>Write the file&apos;s settings that differ to the device. Baud rate, parity and logical number are written last.</translation>
    </message>
    <message>
        <source>Только показать, что было бы записано: поле, в приборе, в файле.</source>
        <translation>Only show what would be written: field, in device, in file.</translation>
    </message>
    <message>
        <source>Записать без вопроса.</source>
        <translation>Write without asking.</translation>
    </message>
    <message>
        <source>Преобразователь Tervex по Modbus RTU из командной строки: чтение измерений, параметров и часов, запись основных параметров.</source>
        <translation>The Tervex transducer over Modbus RTU from the command line: read measurements, parameters and clock, write main parameters.</translation>
    </message>
    <message>
        <source>Показать эту справку.</source>
        <translation>Show this help.</translation>
    </message>
    <message>
        <source>Показать версию.</source>
        <translation>Show the version.</translation>
    </message>
    <message>
        <source>Команда (см. ниже).</source>
        <translation>Command (see below).</translation>
    </message>
    <message>
        <source>команда [параметры]</source>
        <translation>command [options]</translation>
    </message>
    <message>
        <source>Команды:</source>
        <translation>Commands:</translation>
    </message>
    <message>
        <source>Справка по команде: %1 КОМАНДА --help</source>
        <translation>Help on a command: %1 COMMAND --help</translation>
    </message>
    <message>
        <source>Коды выхода: 0 успех, 1 ошибка в аргументах, 2 нет ответа или ошибка порта, 3 устройство отказало (исключение), 4 ошибка файла.</source>
        <translation>Exit codes: 0 success, 1 bad arguments, 2 no reply or port error, 3 device refused (exception), 4 file error.</translation>
    </message>
    <message>
        <source>Команда не задана.</source>
        <translation>No command given.</translation>
    </message>
    <message>
        <source>Неизвестная команда: %1</source>
        <translation>Unknown command: %1</translation>
    </message>
    <message>
        <source>Лишние аргументы: %1</source>
        <translation>Extra arguments: %1</translation>
    </message>
    <message>
        <source>Нужны аргументы: %1</source>
        <translation>Arguments needed: %1</translation>
    </message>
    <message>
        <source>Файл настроек не найден: %1</source>
        <translation>Settings file not found: %1</translation>
    </message>
    <message>
        <source>Файл настроек не читается: %1</source>
        <translation>Settings file cannot be read: %1</translation>
    </message>
    <message>
        <source>Ошибочный номер порта: COM %1</source>
        <translation>Wrong port number: COM %1</translation>
    </message>
    <message>
        <source>Ошибочная скорость порта: %1</source>
        <translation>Wrong port baud rate: %1</translation>
    </message>
    <message>
        <source>Ошибка в задании контроля четности порта: %1</source>
        <translation>Wrong port parity: %1</translation>
    </message>
    <message>
        <source>Порт задаётся как COMn, номер или путь к устройству: %1</source>
        <translation>Port must be COMn, a number or a device path: %1</translation>
    </message>
    <message>
        <source>Время ожидания должно быть от %1 до %2 мс</source>
        <translation>Time-out must be %1 to %2 ms</translation>
    </message>
    <message>
        <source>Неизвестный вид вывода: %1</source>
        <translation>Unknown output format: %1</translation>
    </message>
    <message>
        <source>Нужны --period и --csv</source>
        <translation>--period and --csv are needed</translation>
    </message>
    <message>
        <source>Период должен быть от 1 до %1 мс</source>
        <translation>Period must be 1 to %1 ms</translation>
    </message>
    <message>
        <source>Число опросов должно быть целым больше 0</source>
        <translation>Number of polls must be a whole number above 0</translation>
    </message>
    <message>
        <source>Неизвестный параметр: %1 (есть: %2)</source>
        <translation>Unknown parameter: %1 (known: %2)</translation>
    </message>
    <message>
        <source>Запись подтверждена, обратное чтение не удалось: %1</source>
        <translation>Write confirmed, read-back failed: %1</translation>
    </message>
    <message>
        <source>Устройство сохранило другое значение: %1</source>
        <translation>Device kept another value: %1</translation>
    </message>
    <message>
        <source>Часы устройства показывают неверную дату: %1</source>
        <translation>Device clock shows an invalid date: %1</translation>
    </message>
    <message>
        <source>Логические номера задаются как n или n-m в пределах 1-247: %1</source>
        <translation>Logical numbers must be n or n-m within 1-247: %1</translation>
    </message>
    <message>
        <source>не проверено: %1 бод, паритет %2: %3</source>
        <translation>not checked: %1 baud, parity %2: %3</translation>
    </message>
    <message>
        <source>Прибор не найден</source>
        <translation>Device not found</translation>
    </message>
    <message>
        <source>Обмен с прибором уже идёт</source>
        <translation>An exchange with the device is already running</translation>
    </message>
    <message>
        <source>Файл не может быть записан: %1</source>
        <translation>File cannot be written: %1</translation>
    </message>
    <message>
        <source>--dry-run и --yes вместе не имеют смысла</source>
        <translation>--dry-run and --yes together make no sense</translation>
    </message>
    <message>
        <source>Записать в прибор (%1) из файла %2?</source>
        <translation>Write to the device (%1) from file %2?</translation>
    </message>
    <message>
        <source>Запись не подтверждена (без вопроса: --yes)</source>
        <translation>Write not confirmed (without asking: --yes)</translation>
    </message>
</context>
<context>
    <name>TrafficLogModel</name>
    <message>
        <source>рег. 0x%1 (%2)</source>
        <translation>reg. 0x%1 (%2)</translation>
    </message>
    <message>
        <source>ф. 0%1 чтение</source>
        <translation>fn 0%1 read</translation>
    </message>
    <message>
        <source>ф. 06 запись</source>
        <translation>fn 06 write</translation>
    </message>
    <message>
        <source>ф. 10 запись блока</source>
        <translation>fn 10 block write</translation>
    </message>
    <message>
        <source>ф. %1 исключение</source>
        <translation>fn %1 exception</translation>
    </message>
    <message>
        <source>ф. %1 неизвестная</source>
        <translation>fn %1 unknown</translation>
    </message>
    <message>
        <source>неполный кадр</source>
        <translation>incomplete frame</translation>
    </message>
    <message>
        <source>код %1%2</source>
        <translation>code %1%2</translation>
    </message>
    <message>
        <source>кол. %1</source>
        <translation>count %1</translation>
    </message>
    <message>
        <source>байт %1</source>
        <translation>bytes %1</translation>
    </message>
    <message>
        <source> (в кадре %1)</source>
        <translation> (%1 in frame)</translation>
    </message>
    <message>
        <source>пустой кадр</source>
        <translation>empty frame</translation>
    </message>
    <message>
        <source>короткий кадр: %1 байт</source>
        <translation>short frame: %1 bytes</translation>
    </message>
    <message>
        <source>адр. %1</source>
        <translation>addr. %1</translation>
    </message>
    <message>
        <source>лишних байт: %1</source>
        <translation>extra bytes: %1</translation>
    </message>
    <message>
        <source>КС верна</source>
        <translation>CRC right</translation>
    </message>
    <message>
        <source>КС неверна (в кадре %1, верная %2)</source>
        <translation>CRC wrong (in frame %1, right %2)</translation>
    </message>
    <message>
        <source>не принят (длина не та, что ждали): </source>
        <translation>rejected (not the awaited length): </translation>
    </message>
    <message>
        <source>не принят: </source>
        <translation>rejected: </translation>
    </message>
    <message>
        <source>нет ответа</source>
        <translation>no reply</translation>
    </message>
    <message>
        <source>нет ответа на: </source>
        <translation>no reply to: </translation>
    </message>
    <message>
        <source>не отправлен: </source>
        <translation>not sent: </translation>
    </message>
    <message>
        <source>канал: </source>
        <translation>channel: </translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Напр.</source>
        <translation>Dir.</translation>
    </message>
    <message>
        <source>Кадр</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>Расшифровка</source>
        <translation>Decoded</translation>
    </message>
    <message>
        <source>Ответ, мс</source>
        <translation>Reply, ms</translation>
    </message>
    <message>
        <source>Журнал обмена не сохранён в файл «%1»: %2</source>
        <translation>Traffic log not saved to file “%1”: %2</translation>
    </message>
</context>
<context>
    <name>cli::CliLink</name>
    <message>
        <source>Устройство ответило исключением %1</source>
        <translation>Device replied with exception %1</translation>
    </message>
    <message>
        <source>Устройство ответило исключением %1: %2</source>
        <translation>Device replied with exception %1: %2</translation>
    </message>
    <message>
        <source>Устройство подтвердило не ту запись</source>
        <translation>Device confirmed a different write</translation>
    </message>
</context>
</TS>
