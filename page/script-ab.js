/* generations A and B: ten fixed bands by position; a file picked while playing is only loaded */
function bandControls(){return $$(".eq input")}
function bandFreq(el,i){return [31,62,125,250,500,1000,2000,4000,8000,16000][i]}
function filePicked(){togglePlay()}
function bindChips(){}
