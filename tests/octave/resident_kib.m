function kib = resident_kib ()
  % RESIDENT_KIB  This process's resident memory in KiB (from /proc).
  text = fileread ("/proc/self/status");
  kib = str2double (regexp (text, 'VmRSS:\s*(\d+)', 'tokens', 'once'){1});
end
