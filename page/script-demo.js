/* demo mode: the first entry, looped, with a progress line under the title */
function demoStart(){
  const first=$(".playlist li");
  if(!first)return;
  playTrack(first);
  audio.loop=true;
  const line=document.createElement("div");
  line.id="wavornprog";
  line.setAttribute("style","font:600 15px system-ui;margin:6px 0;color:var(--ok,#3fb950)");
  $("#track").after(line);
  const clock=s=>{
    s=Number.isFinite(s)?s:0;
    return String(Math.floor(s/60)).padStart(2,"0")+":"+String(Math.floor(s%60)).padStart(2,"0");
  };
  setInterval(()=>{line.textContent="▶ PLAYING {{demo_file}} · "+clock(audio.currentTime)+" / "+clock(audio.duration)},250);
}
